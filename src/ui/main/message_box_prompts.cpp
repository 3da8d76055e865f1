/*
 * Shows each operator prompt as a modal message box over the application's active window, with the
 * text set as plain text so any markup shows literally. question, message and error share one
 * helper that sets the buttons and the default. confirm builds its own box with "&Yes" and "&No"
 * buttons.
 */
#include "ui/main/message_box_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Null when no window of the application is active, and the box then has no parent.
QWidget* owner() {
    return QApplication::activeWindow();
}

int show(QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, owner());
    box.setDefaultButton(defaultButton);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}
} // namespace

bool MessageBoxPrompts::question(const QString& title, const QString& text) {
    return show(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxPrompts::message(const QString& title, const QString& text) {
    show(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompts::error(const QString& title, const QString& text) {
    show(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompts::confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner());
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Any way of leaving the box other than clicking Yes returns false.
    return box.clickedButton() == yes;
}
