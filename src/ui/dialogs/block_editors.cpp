/*
 * Runs the modal editors on copies: each function copies the lent block, and for CONFIG the
 * address, into the dialog's working fields and runs exec. Only an Accepted result reaches
 * takeBack, which writes through the references in EditedController. askNewController has no
 * window to write to and returns the dialog's result instead.
 */
#include "ui/dialogs/block_editors.h"

#include "ui/dialogs/controller_config_dialog.h"
#include "ui/dialogs/sequence_dialog.h"

namespace {
// After OK: the unsent-changes mark first, then the copy back, then the
// display.
void takeBack(const EditedController& window, const ControllerConfig& block,
              const uint8_t* address) {
    // An empty std::function is skipped, so either callback may be left unset.
    if (window.markUnsentChanges)
        window.markUnsentChanges();
    window.config = block;
    if (address)
        window.modbusAddress = *address;
    if (window.refreshDisplay)
        window.refreshDisplay();
}
} // namespace

bool editControllerConfiguration(ControllerConfigDialog& dialog, const EditedController& window) {
    dialog.workingBlock = window.config;
    dialog.workingAddress = window.modbusAddress;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    takeBack(window, dialog.workingBlock, &dialog.workingAddress);
    return true;
}

bool editControllerSequence(SequenceDialog& dialog, const EditedController& window) {
    dialog.workingBlock = window.config;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The null address leaves the window's address reference untouched.
    takeBack(window, dialog.workingBlock, nullptr);
    return true;
}

std::optional<NewController> askNewController(ControllerConfigDialog& dialog) {
    // Only the block is reset; workingAddress keeps whatever the dialog last held.
    dialog.workingBlock = ControllerConfig::defaultBlock();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewController{dialog.workingBlock, dialog.workingAddress};
}
