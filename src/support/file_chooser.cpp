/*
 * Supplies file names through an installable chooser; with none installed, every request returns
 * an empty name, as if the user cancelled.
 */
#include "support/file_chooser.h"

namespace {
class CancellingChooser : public FileChooser {
public:
    QString openFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

CancellingChooser cancellingChooser;
// Not owned; nullptr restores the cancelling default.
FileChooser* installed = nullptr;
} // namespace

FileChooser& fileChooser() {
    return installed ? *installed : cancellingChooser;
}

void setFileChooser(FileChooser* chooser) {
    installed = chooser;
}
