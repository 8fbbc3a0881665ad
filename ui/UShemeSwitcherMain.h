#pragma once

// The program's one window: a fixed-size frame, centred on the screen, around
// the connection list screen that fills it and does all the work.

#include <QWidget>

#include <memory>

class TfrConnectionList;
namespace Ui { class TfrmShemeSwitcherMain; }

class TfrmShemeSwitcherMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmShemeSwitcherMain(QWidget *parent = nullptr);
    ~TfrmShemeSwitcherMain() override;

    TfrConnectionList *ConnectionList() const { return frConnectionList; }

public slots:
    void FormCreate(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmShemeSwitcherMain> ui;
    TfrConnectionList *frConnectionList = nullptr;   // owned as a child widget
    bool centred_ = false;
};
