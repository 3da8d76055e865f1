#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

// The one way an error leaves a handler. Port failures and file errors are
// exceptions; they must never unwind through the event dispatch. Every slot
// that runs from a timer, a button or a menu and can raise one runs its work
// through guarded(): an error ends that work there and is handed to the
// general error handler, and the program goes on.
//
// The handler is installed by the program (the error box); until then, and
// in tools without windows, an error is written to the diagnostic output.

using ErrorHandler = std::function<void(const QString& text)>;

// Installs the general error handler (an empty one restores the default);
// returns the one it replaces.
ErrorHandler setErrorHandler(ErrorHandler handler);

// Hands an error's text to the general error handler.
void reportError(const QString& text);
void reportError(const std::exception& error);

// Runs work; an error it raises goes to the general error handler.
template <typename Work> void guarded(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& error) {
        reportError(error);
    }
}
