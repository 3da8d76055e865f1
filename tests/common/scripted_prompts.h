#pragma once

#include "core/support/file_chooser.h"
#include "core/support/prompts.h"

#include <QList>
#include <QStringList>

// Records every prompt and answers questions from a queue (No when empty).
// Installs itself for its lifetime.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind; // "question", "message", "error", "confirm"
        QString title;
        QString text;
    };

    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    bool question(const QString& title, const QString& text) override {
        shown.append({"question", title, text});
        return next();
    }
    void message(const QString& title, const QString& text) override {
        shown.append({"message", title, text});
    }
    void error(const QString& title, const QString& text) override {
        shown.append({"error", title, text});
    }
    bool confirm(const QString& title, const QString& text) override {
        shown.append({"confirm", title, text});
        return next();
    }

    QList<bool> answers;
    QList<Shown> shown;

private:
    bool next() { return answers.isEmpty() ? false : answers.takeFirst(); }
};

// Answers file dialogs from queues (cancel when empty); installs itself.
class ScriptedFileChooser : public FileChooser {
public:
    ScriptedFileChooser() { setFileChooser(this); }
    ~ScriptedFileChooser() override { setFileChooser(nullptr); }

    QString openFileName(const QString& title, const QString& filter, const QString& ext,
                         const QString& initialFile) override {
        asked << "open:" + title + ":" + filter + ":" + ext;
        startedAt << initialFile;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& ext,
                         const QString& initialFile) override {
        asked << "save:" + title + ":" + filter + ":" + ext;
        startedAt << initialFile;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    // Answered from saveAnswers too; recorded as "update:".
    QString updateFileName(const QString& title, const QString& filter, const QString& ext,
                           const QString& initialFile) override {
        asked << "update:" + title + ":" + filter + ":" + ext;
        startedAt << initialFile;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    QStringList openAnswers;
    QStringList saveAnswers;
    QStringList asked;
    // The file each dialog started at, in the order they were shown.
    QStringList startedAt;
};
