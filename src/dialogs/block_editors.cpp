/*
 * Runs the controller dialogs on a copy of a window's data and, only after OK, writes the result
 * back, calling the window's optional callbacks around the write.
 */
#include "dialogs/block_editors.h"

#include "dialogs/controller_config_dialog.h"
#include "dialogs/sequence_dialog.h"

bool EditControllerConfiguration(TDlg_ContrConf& dialog, const EditedController& window) {
    dialog.WorkingBlock = window.Config;
    dialog.WorkingAddress = window.ModbusAddress;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The unsent-changes mark is set before Config is overwritten, and the display is refreshed
    // after it.
    if (window.MarkUnsentChanges)
        window.MarkUnsentChanges();
    window.Config = dialog.WorkingBlock;
    window.ModbusAddress = dialog.WorkingAddress;
    if (window.RefreshDisplay)
        window.RefreshDisplay();
    return true;
}

bool EditControllerSequence(TDlg_ProgSeq& dialog, const EditedController& window) {
    dialog.WorkingBlock = window.Config;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (window.MarkUnsentChanges)
        window.MarkUnsentChanges();
    window.Config = dialog.WorkingBlock;
    if (window.RefreshDisplay)
        window.RefreshDisplay();
    return true;
}

std::optional<NewController> AskNewController(TDlg_ContrConf& dialog) {
    // Only the block is reset. WorkingAddress keeps the address the dialog last held, so the new
    // controller is offered that address.
    dialog.WorkingBlock = ControllerConfig::Default();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewController{dialog.WorkingBlock, dialog.WorkingAddress};
}
