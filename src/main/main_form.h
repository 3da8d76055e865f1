#pragma once

#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class RSComm;
class StatusLine;
class TFormContr;
struct ProgramWindows;

// The main window: a multiple-document frame with one child window per
// controller, the menus, three tool bars and the status bar. It owns the
// program's one serial link and the list of controller windows.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;
    static constexpr int DefaultBaudIndex = 9; // "19200"
    static constexpr int MaxControllers = 10;

    // Runs FormCreate. windows holds the dialogs the commands show; they are
    // created after the main window (see ProgramWindows).
    explicit TMainForm(ProgramWindows& windows, QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TMainForm() override;

    RSComm& link() { return *m_link; }
    StatusLine* statusLine() const { return m_statusLine; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QComboBox* CBSelectCom() const { return m_cbSelectCom; }

    // The controller windows in creation order.
    const QList<TFormContr*>& controllerWindows() const { return ControllerWindows; }
    // The active controller window: the MDI area's current child, which stays
    // current while a menu or a dialog has the focus; null when there is none.
    TFormContr* activeControllerWindow() const;
    // Makes w a child window and appends it to ControllerWindows. A window
    // leaves the list when its close is confirmed (or when it is destroyed).
    void appendControllerWindow(TFormContr* w);
    // Creates a controller window on the program's link and dialogs and
    // appends it; the caller fills its address and block and refreshes it.
    TFormContr* newControllerWindow();

    QString WorkspaceFileName;

    // Selects the link's current port name in CBSelectCom (no selection when
    // the box does not list it).
    void selectPortInBox();

public slots:
    // File
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void DumpFileSettings1Click();
    void FileExit();
    // Controllers
    void Add1Click();
    void Delete1Click();
    void SearchNetwork1Click();
    void ConnecttoTarget1Click();
    void ConnecttoallSENDConfiguration1Click();
    void ConnecttoallLOADConfig1Click();
    void CONFIG1Click();
    void LOAD1Click();
    void SEND1Click();
    void STOP1Click();
    void RUN1Click();
    void ProgramSequence1Click();
    void STOPALL1Click();
    void RUNALL1Click();
    void StandardFlow1Click();
    // Serial Port
    void Connect1Click();
    void Disconnect1Click();
    void Parameters1Click();
    void CBSelectComChange(int index);
    // Window
    void WindowTile();
    void WindowCascade();
    void WindowArrange();
    // Help
    void HelpContents();
    void HelpAbout();
    // Menu opening and the enabling rules
    void FileSubMenuClick();
    void ControllersSubMenuClick();
    void ConnectionSubMenuClick();
    void Timer1Timer();
    void UpdateCommandStates();

signals:
    // The window has closed (the close question, if any, was answered Yes).
    void closed();

public:
    // Removes every controller window after the operator's consent; false
    // when the operator answered No.
    bool RemoveAllControllers();
    // Puts the long part of a hint ("short|long") into status panel 0.
    void ShowHint(const QString& hint);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    bool FormClose();
    void FormDestroy();

    void createMenus();
    void createToolBars();
    QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                      void (TMainForm::*handler)());
    QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint,
                            void (TMainForm::*handler)());
    QAction* action(const char* name) const;
    QToolButton* button(const char* name) const;
    void setEnabled(std::initializer_list<const char*> names, bool enabled);
    // Runs op on the active controller window, if there is one.
    template <typename Op> void onActiveWindow(Op op);

    ProgramWindows& m_windows;
    std::unique_ptr<RSComm> m_link;
    QList<TFormContr*> ControllerWindows;
    QMdiArea* m_mdiArea = nullptr;
    StatusLine* m_statusLine = nullptr;
    QComboBox* m_cbSelectCom = nullptr;
    QTimer Timer1;
    bool m_sized = false;
};
