#pragma once

#include <QApplication>

#include <exception>

// The application object. It installs the general error handler: an error
// raised in a handler (a serial port failure, a file that cannot be written,
// a number that does not convert) ends that handler only, is caught at the
// handler's boundary (core/support/error_boundary.h), and its text is shown in an
// error box titled with the application title once that handler has
// returned; the program goes on. Its notify() catches whatever still escapes
// a handler, as a last resort, so exceptions never unwind through Qt's event
// dispatch.
class MonitorApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* Title = "KESTRAVO Monitor";

    MonitorApplication(int& argc, char** argv);
    ~MonitorApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error's text the way the general error handler does: in an error
// box titled "KESTRAVO Monitor", with a full stop added when the text does not
// end in one. While such a box is open (timers keep firing under a modal
// box), a further error is not shown on top of it: it is written to the
// diagnostic output instead, so boxes never pile up.
void showGeneralError(const QString& text);
void showGeneralError(const std::exception& error);

// The general error handler: shows the error box as showGeneralError does,
// but only once the event loop runs again, so the handler that failed has
// returned first. A box runs its own event loop: were it shown inside the
// failing handler (a controller window's poll tick, say), that handler's
// timer could not fire until the box closed, and the window would go on
// showing its last values as if they were live. While a box is queued or
// open, a further error is written to the diagnostic output only: errors
// raised in one burst (several windows' ticks failing at once) give one box.
void queueGeneralError(const QString& text);

// The text as the error box shows it.
QString generalErrorText(const QString& text);
