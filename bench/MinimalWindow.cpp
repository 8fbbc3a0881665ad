// The reference for the start-up benchmark: the least a Qt Widgets program
// shows, one empty top-level window of the program's size. With "--text" it
// also shows one line of text, which is what loading and shaping a font
// costs any window that has words in it.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Минимальное окно"));
    window.setFixedSize(370, 420);
    if (withText) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("текущая схема: MAIN_042 - branch-00042"), &window));
    }
    window.show();
    return QApplication::exec();
}
