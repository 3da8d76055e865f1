/*
 * Stands in for a controller window: its connection state follows whatever the main window sets,
 * and each operation asked of it is appended to the log as "name:operation", so one shared log
 * shows the order of calls across several fakes.
 */
#pragma once

#include "main/controller_window.h"

#include <QStringList>

// A controller window that records the operations the main window asks of
// it; its connect handling simply follows the check box.
class FakeControllerWindow : public ControllerWindow {
public:
    explicit FakeControllerWindow(QString name, QStringList* log = nullptr)
        : name(std::move(name)), log(log) {
        setWindowTitle(this->name);
        resize(300, 200);
    }

    bool connectedToTarget() const override { return connected; }
    bool connectToTargetChecked() const override { return checked; }
    // Checking and connecting are one step here, so connectedToTarget() is true exactly when the
    // check box was last set on.
    void setConnectToTargetChecked(bool on) override {
        checked = on;
        connected = on;
        record(on ? QStringLiteral("connect") : QStringLiteral("disconnect"));
    }
    void setConnectAction(int action) override { connectAction = action; }

    void ContrFrameSpeedButton4Click() override { record(QStringLiteral("config")); }
    void ContrFrameLoad() override { record(QStringLiteral("load")); }
    void ContrFrameSend() override { record(QStringLiteral("send")); }
    void ContrFrameSpeedButton1Click() override { record(QStringLiteral("stop")); }
    void ContrFrameSpeedButton2Click() override { record(QStringLiteral("run")); }
    void ContrFrameSeqButtonClick() override { record(QStringLiteral("sequence")); }

    QString name;
    QStringList* log;
    bool connected = false;
    bool checked = false;
    int connectAction = ConnectAsk;

private:
    void record(const QString& what) {
        // Without a log, every call is still accepted but nothing is recorded.
        if (log)
            *log << name + QLatin1Char(':') + what;
    }
};
