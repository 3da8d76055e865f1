#include "ui/dialogs/block_editors.h"

#include "ui/dialogs/controller_config_dialog.h"
#include "ui/dialogs/sequence_dialog.h"

namespace {
// After OK: the unsent-changes mark first, then the copy back, then the
// display.
void takeBack(const EditedController& window, const ControllerConfig& block,
              const uint8_t* address) {
    if (window.markUnsentChanges)
        window.markUnsentChanges();
    window.Config = block;
    if (address)
        window.ModbusAddress = *address;
    if (window.refreshDisplay)
        window.refreshDisplay();
}
} // namespace

bool editControllerConfiguration(ControllerConfigDialog& dialog, const EditedController& window) {
    dialog.WorkingBlock = window.Config;
    dialog.WorkingAddress = window.ModbusAddress;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    takeBack(window, dialog.WorkingBlock, &dialog.WorkingAddress);
    return true;
}

bool editControllerSequence(SequenceDialog& dialog, const EditedController& window) {
    dialog.WorkingBlock = window.Config;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    takeBack(window, dialog.WorkingBlock, nullptr);
    return true;
}

std::optional<NewController> askNewController(ControllerConfigDialog& dialog) {
    dialog.WorkingBlock = ControllerConfig::defaultBlock();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewController{dialog.WorkingBlock, dialog.WorkingAddress};
}
