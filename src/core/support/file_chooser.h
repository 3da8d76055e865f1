#pragma once

#include <QString>

// Open and save file dialogs as a seam, so workspace, sequence and dump code
// runs in tests without a person. The filter uses the "Name|*.ext|All|*.*"
// form; an empty result means the operator cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    virtual QString openFileName(const QString& title, const QString& filter,
                                 const QString& defaultExtension,
                                 const QString& initialFile = {}) = 0;
    // Asks before overwriting an existing file.
    virtual QString saveFileName(const QString& title, const QString& filter,
                                 const QString& defaultExtension,
                                 const QString& initialFile = {}) = 0;
    // As saveFileName, but choosing an existing file asks nothing: for files
    // that a save updates in place rather than replaces (sequence files). A
    // chooser that cannot skip the question asks as saveFileName does.
    virtual QString updateFileName(const QString& title, const QString& filter,
                                   const QString& defaultExtension,
                                   const QString& initialFile = {}) {
        return saveFileName(title, filter, defaultExtension, initialFile);
    }
};

// The process-wide chooser. Until one is installed every choice is cancelled.
FileChooser& fileChooser();
void setFileChooser(FileChooser* chooser);
