#pragma once

#include <QApplication>

#include <exception>

// The application object. Its notify() is the general error handler: an
// error that escapes an event handler (a serial port failure, a file that
// cannot be written, a number that does not convert) ends that handler only.
// Its text is shown in an error box titled with the application title, and
// the program goes on. Exceptions never unwind through Qt's event dispatch.
class MonitorApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* Title = "KESTRAVO Monitor";

    MonitorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error's text the way the general error handler does: in an error
// box titled "KESTRAVO Monitor", with a full stop added when the text does not
// end in one. While such a box is open (timers keep firing under a modal
// box), a further error is not shown on top of it: it is written to the
// diagnostic output instead, so boxes never pile up.
void showGeneralError(const QString& text);
void showGeneralError(const std::exception& error);

// The text as the error box shows it.
QString generalErrorText(const QString& text);
