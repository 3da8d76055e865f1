// The error boundary: a port error raised inside a real timer tick or a
// button's command ends that handler there and reaches the general error
// handler once; it never unwinds into the event dispatch.
#include "common/monitor_test_main.h"
#include "common/scripted_backend.h"
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/support/error_boundary.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"

#include <QToolButton>

namespace {
// A port whose device has failed: every read raises the port's error.
class FailingBackend : public ScriptedBackend {
public:
    ReadResult read(uint8_t*, int, int, int, const FrameEnd*) override {
        ++reads;
        throw PortError(PortError::ReadFailed, 5);
    }
    int reads = 0;
};

// Takes the general error handler's place for its lifetime.
struct CapturedErrors {
    QStringList texts;
    ErrorHandler previous;
    CapturedErrors() {
        previous = setErrorHandler([this](const QString& text) { texts << text; });
    }
    ~CapturedErrors() { setErrorHandler(previous); }
};
} // namespace

class TestErrorBoundary : public QObject {
    Q_OBJECT

    FailingBackend* m_backend = nullptr;
    std::unique_ptr<ModbusLink> m_link;
    std::unique_ptr<ControllerWindow> m_window;

private slots:
    void init() {
        auto owned = std::make_unique<FailingBackend>();
        m_backend = owned.get();
        m_link = std::make_unique<ModbusLink>(std::move(owned));
        m_link->open();
        m_window = std::make_unique<ControllerWindow>(*m_link);
        m_window->session().setAddress(1);
    }
    void cleanup() {
        m_window.reset();
        m_link.reset();
    }

    void errorInATimerTickReachesTheHandlerOnce() {
        ScriptedPrompts prompts;
        CapturedErrors errors;
        m_window->session().pollTimer()->setInterval(10);
        m_window->session().pollTimer()->start();
        QTRY_VERIFY(!errors.texts.isEmpty());
        m_window->session().pollTimer()->stop();
        // One error per tick, and each tick ended at its failing read: the
        // totalizer state and the readings were never asked for.
        QCOMPARE(m_backend->reads, int(errors.texts.size()));
        QCOMPARE(m_backend->written.size(), size_t(errors.texts.size()));
        QVERIFY2(errors.texts[0].startsWith(QStringLiteral("ReadFile function failed")),
                 qPrintable(errors.texts[0]));
        // Caught at the tick's own boundary, not by the application's last
        // resort (which would have shown a box).
        deliverQueuedErrorBoxes();
        QVERIFY(prompts.shown.isEmpty());
    }

    void errorInAButtonCommandReachesTheHandlerOnce() {
        ScriptedPrompts prompts;
        CapturedErrors errors;
        SessionProbe::setTargetConnected(m_window->session(), true);
        m_window->refreshDisplay();
        m_window->panel->sendButton->click();
        QCOMPARE(errors.texts.size(), 1);
        deliverQueuedErrorBoxes();
        QVERIFY(prompts.shown.isEmpty());
    }

    // The box comes once the handler that failed has returned; errors raised
    // before it comes add no box of their own, an error after it closed does.
    void errorsInOneBurstGiveOneBox() {
        ScriptedPrompts prompts;
        reportError(QStringLiteral("PurgeComm function failed (win error code: 6): gone"));
        QTest::ignoreMessage(QtWarningMsg, "KESTRAVO Monitor: error while an error box is open: "
                                           "Unable to write to dump.txt.");
        reportError(QStringLiteral("Unable to write to dump.txt"));
        QVERIFY(prompts.shown.isEmpty());
        deliverQueuedErrorBoxes();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].text,
                 QStringLiteral("PurgeComm function failed (win error code: 6): gone."));
        reportError(QStringLiteral("Unable to write to dump.txt"));
        deliverQueuedErrorBoxes();
        QCOMPARE(prompts.shown.size(), 2);
    }

    void theProgramsHandlerShowsTheErrorBox() {
        // The application object installs the error box as the handler.
        ScriptedPrompts prompts;
        m_window->session().pollTimer()->setInterval(10);
        m_window->session().pollTimer()->start();
        QTRY_VERIFY(!prompts.shown.isEmpty());
        m_window->session().pollTimer()->stop();
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
        QVERIFY(prompts.shown[0].text.endsWith(QLatin1Char('.')));
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestErrorBoundary)
#include "test_error_boundary.moc"
