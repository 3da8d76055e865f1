#pragma once

#include "core/support/file_chooser.h"

// The file chooser as the system's open and save file dialogs.
class DialogFileChooser : public FileChooser {
public:
    QString openFileName(const QString& title, const QString& filter,
                         const QString& defaultExtension, const QString& initialFile) override;
    QString saveFileName(const QString& title, const QString& filter,
                         const QString& defaultExtension, const QString& initialFile) override;
    // The save dialog without the overwrite question (files updated in place).
    QString updateFileName(const QString& title, const QString& filter,
                           const QString& defaultExtension, const QString& initialFile) override;

    // "QVT Configuration File|*.qvt|All files|*.*" becomes
    // "QVT Configuration File (*.qvt);;All files (*)": "*.*" is every file
    // on Windows only, so elsewhere it becomes "*".
    static QString dialogFilter(const QString& filter);

private:
    static QString chooseSaveName(const QString& title, const QString& filter,
                                  const QString& defaultExtension, const QString& initialFile,
                                  bool confirmOverwrite);
};
