#pragma once

// A plain panel of the forms: paints its own background in its colour and
// tells its owner when it was resized.

#include <QColor>
#include <QWidget>

class Panel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit Panel(QWidget *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor color_;
};
