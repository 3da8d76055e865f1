/*
 * Keeps one process-wide error handler and gives each reported error's text to it, or to qWarning
 * while none is installed.
 */
#include "core/support/error_boundary.h"

#include <QtGlobal>

#include <utility>

namespace {
ErrorHandler& installedHandler() {
    // A function-local static is built on first use, so it exists even when an error is reported
    // during other files' static initialisation.
    static ErrorHandler handler;
    return handler;
}
} // namespace

ErrorHandler setErrorHandler(ErrorHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

void reportError(const QString& text) {
    if (const ErrorHandler& handler = installedHandler())
        handler(text);
    else
        qWarning("%s", qPrintable(text));
}

void reportError(const std::exception& error) {
    reportError(QString::fromUtf8(error.what()));
}
