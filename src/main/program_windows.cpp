#include "main/program_windows.h"

#include "dialogs/about_dialog.h"
#include "dialogs/controller_config_dialog.h"
#include "dialogs/help_form.h"
#include "dialogs/sequence_dialog.h"
#include "link/ser_param_dialog.h"
#include "main/main_form.h"

std::unique_ptr<TMainForm> createProgramWindows(ProgramWindows& windows) {
    // 1. The main window: its FormCreate runs here.
    auto mainForm = std::make_unique<TMainForm>(windows);
    windows.MainForm = mainForm.get();
    QWidget* owner = mainForm.get();

    // 2. It fills its gas list from the gas table loaded above.
    windows.Dlg_ContrConf = new TDlg_ContrConf(owner);
    windows.Dlg_SerParam = new TDlg_SerParam(owner);
    windows.Dlg_About = new TDlg_About(owner);
    // 5. TDlg_Search comes here.
    windows.Frm__Help = new TFrm__Help(owner);
    // 7. TDlg_SeqPar and 8. TDlg_Dump (reads ProgramFolder) come here.
    // 9. The sequence dialog creates its own Step Parameters dialog.
    windows.Dlg_ProgSeq = new TDlg_ProgSeq(owner);
    return mainForm;
}
