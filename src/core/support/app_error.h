#pragma once

#include <QString>

#include <stdexcept>

// An error of the program itself whose text is meant for the operator, such
// as a gas file factor that does not convert. It is not caught where it
// arises: it ends the current handler and the general error handler shows
// text() (what() holds the same text in UTF-8) in the error box.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

    QString text() const { return m_text; }

private:
    QString m_text;
};
