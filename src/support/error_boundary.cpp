/*
 * Routes error texts to one installed handler, or to qWarning when no handler is set.
 */
#include "support/error_boundary.h"

#include <QtGlobal>

namespace {
ErrorHandler& installedHandler() {
    // Built on first use, whatever the order in which statics are initialised.
    static ErrorHandler handler;
    return handler;
}
} // namespace

void setErrorHandler(ErrorHandler handler) {
    installedHandler() = std::move(handler);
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
