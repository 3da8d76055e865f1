#include "ui/main/application.h"

#include "core/support/error_boundary.h"
#include "core/support/prompts.h"

#include <QtDebug>

namespace {
bool errorBoxOpen = false;
// An error box is queued and not shown yet.
bool errorBoxQueued = false;

void writeUnshownError(const QString& shown) {
    qWarning().noquote() << "KESTRAVO Monitor: error while an error box is open:" << shown;
}
} // namespace

MonitorApplication::MonitorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title is the application's name only, not Qt's display name: the
    // windowing system appends a display name to every window title ("Warning
    // !!! — KESTRAVO Monitor"), and each window's title is exactly its own.
    setApplicationName(QString::fromLatin1(Title));
    // Errors caught at the handlers' own boundaries come here.
    setErrorHandler([](const QString& text) { queueGeneralError(text); });
}

MonitorApplication::~MonitorApplication() {
    setErrorHandler({});
}

bool MonitorApplication::notify(QObject* receiver, QEvent* event) {
    // The last resort: every handler that can raise an error catches it at its
    // own boundary (core/support/error_boundary.h); anything else still ends here
    // and never unwinds through the event dispatch.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        queueGeneralError(QString::fromUtf8(error.what()));
    } catch (...) {
        queueGeneralError(QStringLiteral("Unknown error"));
    }
    return false;
}

QString generalErrorText(const QString& text) {
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void showGeneralError(const QString& text) {
    const QString shown = generalErrorText(text);
    if (errorBoxOpen) {
        writeUnshownError(shown);
        return;
    }
    errorBoxOpen = true;
    try {
        prompts().error(QString::fromLatin1(MonitorApplication::Title), shown);
    } catch (...) {
        errorBoxOpen = false;
        throw;
    }
    errorBoxOpen = false;
}

void showGeneralError(const std::exception& error) {
    showGeneralError(QString::fromUtf8(error.what()));
}

void queueGeneralError(const QString& text) {
    if (errorBoxOpen || errorBoxQueued) {
        writeUnshownError(generalErrorText(text));
        return;
    }
    errorBoxQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text] {
            errorBoxQueued = false;
            showGeneralError(text);
        },
        Qt::QueuedConnection);
}
