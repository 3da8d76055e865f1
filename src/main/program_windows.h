#pragma once

#include <memory>

class TDlg_About;
class TDlg_ContrConf;
class TDlg_ProgSeq;
class TDlg_SerParam;
class TFrm__Help;
class TMainForm;

// The program's windows. Each is created once, at start-up, in the order of
// the fields below, and lives until the program ends: dialogs are shown and
// hidden, never re-created. The order carries dependencies: the main window
// comes first because its creation sets ProgramFolder, configures the link
// and loads the gas table, which the configuration dialog (its gas list) and
// the dump dialog (its default file name) read when they are created.
//
// Every window after the main one is a child of it and is destroyed with it.
struct ProgramWindows {
    TMainForm* MainForm = nullptr;           // 1. the main window
    TDlg_ContrConf* Dlg_ContrConf = nullptr; // 2. Configure Controller Parameters
    TDlg_SerParam* Dlg_SerParam = nullptr;   // 3. Serial Port Parameters
    TDlg_About* Dlg_About = nullptr;         // 4. About
                                             // 5. TDlg_Search: Find Active Controllers
    TFrm__Help* Frm__Help = nullptr;         // 6. the help window
                                             // 7. TDlg_SeqPar: Step Parameters
                                             // 8. TDlg_Dump: dump settings
    TDlg_ProgSeq* Dlg_ProgSeq = nullptr;     // 9. Sequence Programming
};

// Creates every window in the order above; the caller owns the main window.
std::unique_ptr<TMainForm> createProgramWindows(ProgramWindows& windows);
