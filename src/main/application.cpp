/*
 * Wraps all event delivery in a catch-all and shows any escaped error in a box titled with the
 * application title. A flag stops one box from opening on top of another.
 */
#include "main/application.h"

#include "support/prompts.h"

#include <QtDebug>

namespace {
bool errorBoxOpen = false;
} // namespace

MonitorApplication::MonitorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(Title));
    setApplicationDisplayName(QString::fromLatin1(Title));
}

bool MonitorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showGeneralError(error);
    } catch (...) {
        showGeneralError(QStringLiteral("Unknown error"));
    }
    // Only an event whose handler threw reaches this line, and it is reported as not handled.
    return false;
}

QString generalErrorText(const QString& text) {
    // For example, "Port busy" becomes "Port busy.", and "Done." is left as it is.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void showGeneralError(const QString& text) {
    const QString shown = generalErrorText(text);
    if (errorBoxOpen) {
        qWarning().noquote() << "KESTRAVO Monitor: error while an error box is open:" << shown;
        return;
    }
    errorBoxOpen = true;
    try {
        prompts().error(QString::fromLatin1(MonitorApplication::Title), shown);
    } catch (...) {
        // The flag is cleared before rethrowing, so later errors can still open a box.
        errorBoxOpen = false;
        throw;
    }
    errorBoxOpen = false;
}

void showGeneralError(const std::exception& error) {
    showGeneralError(QString::fromUtf8(error.what()));
}
