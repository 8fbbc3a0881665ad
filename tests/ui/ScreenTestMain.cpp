// The screen tests run with the program's own application object on Qt's
// offscreen platform. Any warning that a connection could not be made fails
// the test that caused it: a form's connection to a handler that is not a
// slot builds fine and then silently does nothing.

#include "ScreenFixture.h"
#include "ui/TApplication.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void RecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.contains(QStringLiteral("QObject::connect")) || message.contains(QStringLiteral("No such slot"))
            || message.contains(QStringLiteral("No such signal"))))
        ScreenWarnings().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    previousHandler = qInstallMessageHandler(RecordWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
