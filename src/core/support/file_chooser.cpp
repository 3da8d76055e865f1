/*
 * Backs the process-wide file chooser with a seam built on a chooser that cancels every dialog.
 */
#include "core/support/file_chooser.h"

#include "core/support/seam.h"

namespace {
class CancellingChooser : public FileChooser {
public:
    // The empty name reads as cancelled. updateFileName is not overridden, so it falls back to
    // saveFileName and cancels too.
    QString openFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

CancellingChooser cancellingChooser;
Seam<FileChooser> chooserSeam(cancellingChooser);
} // namespace

FileChooser& fileChooser() {
    return chooserSeam.get();
}

void setFileChooser(FileChooser* chooser) {
    chooserSeam.install(chooser);
}
