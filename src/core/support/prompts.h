#pragma once

#include <QString>

// Every message box the program shows goes through this seam. The program
// installs the message-box implementation at start-up; tests install scripted
// answers, so no test ever waits on a real modal box.
class Prompts {
public:
    virtual ~Prompts() = default;

    // Modal Yes/No question without icon (the "Warning !!!" questions).
    // True for Yes; closing the box otherwise counts as No.
    virtual bool question(const QString& title, const QString& text) = 0;
    // Modal box with one OK button and no icon ("Warning !!!", "Error !!!").
    virtual void message(const QString& title, const QString& text) = 0;
    // The general error handler's box: error icon, OK button.
    virtual void error(const QString& title, const QString& text) = 0;
    // Confirmation with a question icon and the buttons "&Yes" and "&No".
    virtual bool confirm(const QString& title, const QString& text) = 0;
};

// The process-wide prompts. Until one is installed, a silent implementation
// answers No to every question (so nothing is ever done without consent).
Prompts& prompts();
// Installs p (not owned; nullptr restores the silent default).
void setPrompts(Prompts* p);
