#include "main/program_windows.h"

#include "dialogs/about_dialog.h"
#include "dialogs/help_form.h"
#include "link/ser_param_dialog.h"
#include "main/main_form.h"

std::unique_ptr<TMainForm> createProgramWindows(ProgramWindows& windows) {
    // 1. The main window: its FormCreate runs here.
    auto mainForm = std::make_unique<TMainForm>(windows);
    windows.MainForm = mainForm.get();
    QWidget* owner = mainForm.get();

    // 2. TDlg_ContrConf comes here (it reads the gas table loaded above).
    windows.Dlg_SerParam = new TDlg_SerParam(owner);
    windows.Dlg_About = new TDlg_About(owner);
    // 5. TDlg_Search comes here.
    windows.Frm__Help = new TFrm__Help(owner);
    // 7. TDlg_SeqPar, 8. TDlg_Dump (reads ProgramFolder) and
    // 9. TDlg_ProgSeq come here, in that order.
    return mainForm;
}
