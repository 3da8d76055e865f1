// The dump as the operator drives it: the settings dialog, confirming it, the
// dump timer's ticks with status panel 2, and the file errors. The clock is
// fixed; the date and time texts are the system's forms (their exact shape
// is the writer's test).
#include "common/dump_settings_driver.h"
#include "common/file_contents.h"
#include "common/fixed_clock.h"
#include "common/hang_guard.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "common/special_files.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/dump_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
const QByteArray Banner = "********************************************\r\n"
                          "* KESTRAVO Flow/Pressure Monitor Dump File *\r\n"
                          "********************************************\r\n"
                          "\r\n";

struct Program {
    QTemporaryDir folder;
    MemorySettings settings;
    ScriptedPrompts prompts;
    ScriptedFileChooser chooser;
    FixedClock clock;
    ProgramWindows windows;
    std::unique_ptr<MainWindow> form;

    Program() {
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
        form = createProgramWindows(windows);
    }

    MainWindow& main() { return *form; }
    DumpDialog& dialog() { return *windows.dumpDialog; }
    QString status() const { return form->statusLine()->panelText(StatusLine::DumpPanel); }
    QString statusToolTip() const {
        return form->statusLine()->panelToolTip(StatusLine::DumpPanel);
    }
    QString defaultFile() const { return folder.path() + QStringLiteral("/dump.txt"); }

    // Runs the dump settings command; the dialog is filled by set and closed
    // with OK or Cancel.
    void confirm(const std::function<void(DumpDialog&)>& set, bool ok = true) {
        confirmDumpSettings(*form, *windows.dumpDialog, set, ok);
    }
    // Enabled, from the start to the finish given, into fileName.
    void enable(const QDateTime& start, const QDateTime& finish, const QString& fileName) {
        // The start first: its change may move the finish, which is then set.
        confirm([&](DumpDialog& d) {
            d.enableCheck->setChecked(true);
            d.startDateEdit->setDate(start.date());
            d.startTimeEdit->setTime(start.time());
            d.finishDateEdit->setDate(finish.date());
            d.finishTimeEdit->setTime(finish.time());
            d.fileNameEdit->setText(fileName);
        });
    }
    ControllerWindow* addWindow(uint8_t address) {
        ControllerWindow* w = form->newControllerWindow();
        w->session().setAddress(address);
        w->session().setConfig(ControllerConfig::defaultBlock());
        return w;
    }
};

const QDateTime Start(QDate(2024, 3, 5), QTime(10, 0, 0));
const QDateTime Finish(QDate(2024, 3, 5), QTime(11, 0, 0));

// A message box that is modal the way a real one is: events, timers
// included, go on while it is open.
class ModalPrompts : public ScriptedPrompts {
public:
    void message(const QString& title, const QString& text) override {
        ScriptedPrompts::message(title, text);
        ++open;
        maxOpen = std::max(maxOpen, open);
        const int box = int(shown.size());
        QEventLoop loop;
        if (whileOpen)
            QTimer::singleShot(0, &loop, [this, box] { whileOpen(box); });
        QTimer::singleShot(openMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (beforeClose)
            beforeClose(box);
        --open;
    }
    // Called with the box's number (from 1) once it is open, and as it closes.
    std::function<void(int)> whileOpen;
    std::function<void(int)> beforeClose;
    int openMs = 3500;
    int open = 0;
    int maxOpen = 0;
};
} // namespace

class TestDumpCommands : public QObject {
    Q_OBJECT
private slots:
    void dialogAsTheOperatorFindsIt() {
        Program p;
        DumpDialog& d = p.dialog();
        QCOMPARE(d.objectName(), QStringLiteral("Dlg_Dump"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Dump to file settings"));
        QCOMPARE(d.parent(), p.form.get());
        QCOMPARE(p.form->findChildren<DumpDialog*>().size(), 1);
        QVERIFY(p.form->findChild<QAction*>("DumpFileSettings1")->isEnabled());

        QCOMPARE(d.pages->count(), 2);
        QCOMPARE(d.pages->tabText(0), QStringLiteral("General"));
        QCOMPARE(d.pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(d.pages->tabText(1), QStringLiteral("Contents"));
        QCOMPARE(d.pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));

        const auto check = [&d](const char* name) { return d.findChild<QCheckBox*>(name); };
        const auto text = [&d](const char* name) {
            if (auto* label = d.findChild<QLabel*>(name))
                return label->text();
            if (auto* box = d.findChild<QGroupBox*>(name))
                return box->title();
            if (auto* button = d.findChild<QAbstractButton*>(name))
                return button->text();
            return QStringLiteral("<missing>");
        };
        QCOMPARE(text("EnableDump"), QStringLiteral("Check to enable data dump"));
        QVERIFY(!check("EnableDump")->isChecked());
        QCOMPARE(text("Label1"), QStringLiteral("Start At:"));
        QCOMPARE(text("Label2"), QStringLiteral("Finish At:"));
        QCOMPARE(text("Label3"), QStringLiteral("Save As:"));
        QCOMPARE(text("Label4"), QStringLiteral("Interval:"));
        QCOMPARE(text("Label5"), QStringLiteral("sec"));
        QCOMPARE(text("SpeedButton1"), QStringLiteral("Now"));
        QCOMPARE(text("GroupBox1"), QStringLiteral("Header"));
        QCOMPARE(text("GroupBox2"), QStringLiteral("What to dump"));
        QCOMPARE(text("Label6"), QStringLiteral("Units:"));
        QCOMPARE(text("OKBtn"), QStringLiteral("OK"));
        QVERIFY(d.okButton->isDefault());
        QCOMPARE(text("CancelBtn"), QStringLiteral("Cancel"));

        // A day in the past, 12:00:00 to 13:00:00, with a drop-down calendar.
        for (const char* name : {"StartDate", "EndDate"}) {
            auto* picker = d.findChild<QDateEdit*>(name);
            QVERIFY2(picker, name);
            QCOMPARE(picker->date(), DumpDialog::InitialDate);
            QVERIFY(picker->calendarPopup());
        }
        QVERIFY(DumpDialog::InitialDate < QDate::currentDate());
        QCOMPARE(d.findChild<QTimeEdit*>("StartTime")->time(), QTime(12, 0, 0));
        QCOMPARE(d.findChild<QTimeEdit*>("EndTime")->time(), QTime(13, 0, 0));

        QCOMPARE(d.findChild<QLineEdit*>("FSEdit")->text(), p.defaultFile());
        auto* interval = d.findChild<QSpinBox*>("EditInterval");
        QCOMPARE(interval->minimum(), 1);
        QCOMPARE(interval->maximum(), 600);
        QCOMPARE(interval->value(), 1);

        const QList<std::pair<const char*, QString>> boxes = {
            {"CBHeadSD", "Start Date "},
            {"CBHeadST", "Start Time"},
            {"CBHeadFD", "Finish Date "},
            {"CBHeadFT", "Finish Time"},
            {"CBHeadUnits", "Units and  Addresses"},
            {"CBBodyTime", "Time"},
            {"CBBodySet", "Set Value"},
            {"CBBodyRead", "Read Value"},
            {"CBBodyTotalizer", "Totalizer"},
        };
        for (const auto& [name, caption] : boxes) {
            QCOMPARE(text(name), caption);
            QVERIFY2(check(name)->isChecked(), name);
        }
        QVERIFY(!check("CBBodyRead")->isEnabled());

        auto* units = d.findChild<QComboBox*>("CBBodyUnits");
        QCOMPARE(units->count(), 4);
        const QStringList unitNames = {"Flow or Pressure", "k*Flow or Pressure", "%", "Volts"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(units->itemText(i), unitNames[i]);
        QCOMPARE(units->currentIndex(), 0);
        QVERIFY(!units->isEditable());
    }

    // "Now" moves the start to the clock's time; a finish before it follows.
    // "Now" moves the start to the clock's time, in whole seconds as the
    // pickers show it; a finish before it follows.
    void nowPullsAnEarlierFinish_data() {
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<QDateTime>("finishAfterNow");
        const QDateTime now(QDate(2024, 3, 5), QTime(9, 30, 15));
        QTest::newRow("initial finish in the past") << QDateTime() << now;
        QTest::newRow("finish one second before now") << now.addSecs(-1) << now;
        QTest::newRow("finish in the same second") << now << now;
        QTest::newRow("later finish stays") << now.addSecs(300) << now.addSecs(300);
    }

    void nowPullsAnEarlierFinish() {
        QFETCH(QDateTime, finish);
        QFETCH(QDateTime, finishAfterNow);
        Program p;
        DumpDialog& d = p.dialog();
        p.clock.at = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15, 678));
        if (finish.isValid()) {
            d.finishDateEdit->setDate(finish.date());
            d.finishTimeEdit->setTime(finish.time());
        }
        d.nowButton->click();
        QCOMPARE(d.startAt(), QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));
        QCOMPARE(d.finishAt(), finishAfterNow);
    }

    void startChangesCheckTheFinishButFinishChangesDoNot() {
        Program p;
        DumpDialog& d = p.dialog();
        // A start time after the finish moves the finish along.
        d.startTimeEdit->setTime(QTime(14, 0, 0));
        QCOMPARE(d.finishAt(), QDateTime(DumpDialog::InitialDate, QTime(14, 0, 0)));
        d.startDateEdit->setDate(DumpDialog::InitialDate.addDays(2));
        QCOMPARE(d.finishAt(), QDateTime(DumpDialog::InitialDate.addDays(2), QTime(14, 0, 0)));
        // A finish set before the start is accepted as it is.
        d.finishDateEdit->setDate(DumpDialog::InitialDate);
        QCOMPARE(d.finishAt(), QDateTime(DumpDialog::InitialDate, QTime(14, 0, 0)));
        QVERIFY(d.finishAt() < d.startAt());
    }

    void browseAsksForATextFile() {
        Program p;
        DumpDialog& d = p.dialog();
        p.chooser.saveAnswers << QStringLiteral("/tmp/run-17.txt");
        d.browseButton->click();
        QCOMPARE(p.chooser.asked,
                 QStringList{QStringLiteral("save:Save As:Text File|*.txt|All Files|*:txt")});
        QCOMPARE(d.fileNameEdit->text(), QStringLiteral("/tmp/run-17.txt"));
        // Cancelled: the name stays.
        d.browseButton->click();
        QCOMPARE(d.fileNameEdit->text(), QStringLiteral("/tmp/run-17.txt"));
    }

    void cancelChangesNothingButTheControlsKeepTheirValues() {
        Program p;
        p.confirm(
            [](DumpDialog& d) {
                d.enableCheck->setChecked(true);
                d.intervalSpin->setValue(42);
            },
            false);
        QVERIFY(!p.main().dumpTimer()->isActive());
        QCOMPARE(p.status(), QStringLiteral("Dump File Disabled"));
        QVERIFY(!QFileInfo::exists(p.defaultFile()));
        QVERIFY(p.dialog().enableCheck->isChecked());
        QCOMPARE(p.dialog().intervalSpin->value(), 42);
    }

    // Enabled with the dialog's first dates: the header, and no line ever.
    void initialDatesGiveTheHeaderOnly() {
        Program p;
        p.confirm([](DumpDialog& d) { d.enableCheck->setChecked(true); });
        QVERIFY(p.main().dumpTimer()->isActive());
        QCOMPARE(p.main().dumpTimer()->interval(), 1000);
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled"));
        const DumpTextForms forms;
        const QByteArray header =
            Banner + "Start Date=" + forms.date(DumpDialog::InitialDate).toLatin1() + "\r\n" +
            "Start Time=" + forms.time(QTime(12, 0, 0)).toLatin1() + "\r\n" +
            "Finish Date=" + forms.date(DumpDialog::InitialDate).toLatin1() + "\r\n" +
            "Finish Time=" + forms.time(QTime(13, 0, 0)).toLatin1() + "\r\n" +
            "\r\nMBAddr: \t\r\nGas   :\t\r\nTime [s]\t\r\n";
        QCOMPARE(readFileBytes(p.defaultFile()), header);
        p.main().writeDumpLine();
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled"));
        QCOMPARE(readFileBytes(p.defaultFile()), header);
        deliverQueuedErrorBoxes();
        QVERIFY(p.prompts.shown.isEmpty());
    }

    // Ticks at a time inside, at and around the bounds.
    void ticksWriteOnlyInsideTheWindow_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("written");
        QTest::newRow("inside") << Start << Finish << Start.addSecs(1) << true;
        QTest::newRow("at the start instant") << Start << Finish << Start << false;
        QTest::newRow("within 1 ms of the start") << Start << Finish << Start.addMSecs(1) << false;
        QTest::newRow("before the start") << Start << Finish << Start.addSecs(-5) << false;
        QTest::newRow("after the finish") << Start << Finish << Finish.addSecs(1) << false;
        QTest::newRow("finish set before the start")
            << Finish << Start << Start.addSecs(1800) << false;
    }

    void ticksWriteOnlyInsideTheWindow() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        QFETCH(QDateTime, now);
        QFETCH(bool, written);
        Program p;
        const QString name = p.folder.filePath("ticks.txt");
        p.enable(start, finish, name);
        // The dialog keeps what it was given: a finish before the start too.
        QCOMPARE(p.main().dumpSettings().startAt, start);
        QCOMPARE(p.main().dumpSettings().finishAt, finish);
        const QByteArray header = readFileBytes(name);
        QVERIFY(header.startsWith(Banner));

        p.clock.at = now;
        p.main().writeDumpLine();
        if (written) {
            QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Writing"));
            QCOMPARE(readFileBytes(name),
                     header + DumpTextForms().time(now.time()).toLatin1() + "\t\r\n");
        } else {
            QCOMPARE(p.status(), QStringLiteral("Dump File Enabled"));
            QCOMPARE(readFileBytes(name), header);
        }
        // Leaving the window again: back to "Dump File Enabled", the timer on.
        p.clock.at = finish.addDays(1);
        p.main().writeDumpLine();
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled"));
        QVERIFY(p.main().dumpTimer()->isActive());
    }

    // The line holds the windows' values in list order. Neither window polls
    // (no port here): the first one's readings are of the past and are
    // written as a failed read is; its set value is its own.
    void lineHoldsEveryWindowInOrder() {
        Program p;
        ControllerWindow* first = p.addWindow(3);
        SessionProbe::config(first->session()).setSetpoint(500);
        first->session().setConfigValid(true);
        SessionProbe::readings(first->session()).measuredValue = 4870;
        SessionProbe::setReadingsValid(first->session(), true);
        ControllerWindow* second = p.addWindow(1);
        SessionProbe::config(second->session()).setRangeIndex(6);
        const QString name = p.folder.filePath("two.txt");
        p.enable(Start, Finish, name);
        QVERIFY(readFileBytes(name).endsWith("MBAddr: \t\t\t3 10 NmL/min\t\t\t1 1 NL/min\t\r\n"
                                             "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                                             "Time [s]\tSet [NmL/min]\tRead [NmL/min]\tTot [NmL]\t"
                                             "Set [NL/min]\tRead [NL/min]\tTot [NL]\t\r\n"));
        p.clock.at = Start.addSecs(90);
        p.main().writeDumpLine();
        QVERIFY(readFileBytes(name).endsWith(
            DumpTextForms().time(p.clock.at.time()).toLatin1() +
            "\t5.00\t\t----\t\t-------\t\t----\t\t----\t\t-------\t\t\r\n"));
    }

    void confirmingDisabledStopsAndLeavesTheFile() {
        Program p;
        p.enable(Start, Finish, p.defaultFile());
        p.clock.at = Start.addSecs(1);
        p.main().writeDumpLine();
        const QByteArray written = readFileBytes(p.defaultFile());
        p.confirm([](DumpDialog& d) {
            d.enableCheck->setChecked(false);
            d.intervalSpin->setValue(600);
        });
        QVERIFY(!p.main().dumpTimer()->isActive());
        QCOMPARE(p.main().dumpTimer()->interval(), 600 * 1000);
        QCOMPARE(p.status(), QStringLiteral("Dump File Disabled"));
        QCOMPARE(readFileBytes(p.defaultFile()), written);
    }

    void confirmingTwiceLeavesOnlyTheSecondHeader() {
        Program p;
        p.enable(Start, Finish, p.defaultFile());
        p.clock.at = Start.addSecs(1);
        p.main().writeDumpLine();
        p.confirm([](DumpDialog& d) {
            d.headUnitsCheck->setChecked(false);
            d.intervalSpin->setValue(600);
        });
        QVERIFY(p.main().dumpTimer()->isActive());
        QCOMPARE(p.main().dumpTimer()->interval(), 600 * 1000);
        const QByteArray file = readFileBytes(p.defaultFile());
        QVERIFY(file.startsWith(Banner));
        QCOMPARE(file.count(Banner), 1);
        QVERIFY(file.endsWith("\r\n\r\n")); // no column lines, no data line
        QVERIFY(!file.contains("MBAddr"));
    }

    // A file in a missing folder: the box on confirming, and panel 2 on the
    // error at each tick inside the window; the dump stays enabled and, once
    // the folder is there, writes the header it owes and the line.
    void missingFolderIsReportedAndTriedAgain() {
        Program p;
        const QString folder = p.folder.filePath("stick");
        const QString name = folder + QStringLiteral("/dump.txt");
        const QString text = QStringLiteral("Cannot open file:") + name +
                             QStringLiteral("\nIt cannot be opened: No such file or directory.");
        p.enable(Start, Finish, name);
        QCOMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("message"));
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Error !!!"));
        QCOMPARE(p.prompts.shown[0].text, text);
        QVERIFY(p.main().dumpTimer()->isActive());
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Write Error"));

        p.clock.at = Start.addSecs(-1); // outside: nothing tried
        p.main().writeDumpLine();
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled"));
        p.clock.at = Start.addSecs(1);
        p.main().writeDumpLine();
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Write Error"));
        QCOMPARE(p.statusToolTip(), text);

        // The header comes first, then the line; later lines follow it.
        QVERIFY(QDir().mkpath(folder));
        p.clock.at = Start.addSecs(3);
        p.main().writeDumpLine();
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Writing"));
        QCOMPARE(p.statusToolTip(), QString());
        p.clock.at = Start.addSecs(4);
        p.main().writeDumpLine();
        QCOMPARE(p.prompts.shown.size(), 1);
        const DumpTextForms forms;
        const QByteArray file = readFileBytes(name);
        QVERIFY(file.startsWith(Banner));
        QCOMPARE(file.count(Banner), 1);
        QVERIFY(file.endsWith("Time [s]\t\r\n" + forms.time(Start.addSecs(3).time()).toLatin1() +
                              "\t\r\n" + forms.time(Start.addSecs(4).time()).toLatin1() +
                              "\t\r\n"));
    }

    // A dump that keeps failing tells the operator once: the first failure
    // has its box, and from then on each failed tick only keeps panel 2 on
    // "Dump File Enabled - Write Error" with the reason in its tool tip,
    // until a write gets in or the settings are confirmed again; the next
    // failure then has its box again. The file fails to open (its folder
    // gone) or takes no more bytes (a file size limit).
    void aFailureIsBoxedOnceUntilAWriteGetsIn_data() {
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("cannot open") << true;
        QTest::newRow("cannot write") << false;
    }

    void aFailureIsBoxedOnceUntilAWriteGetsIn() {
        QFETCH(bool, folderGone);
        Program p;
        const QString folder = p.folder.filePath("stick");
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/dump.txt");
        p.enable(Start, Finish, name);
        QVERIFY(p.prompts.shown.isEmpty());

        std::optional<FileSizeLimit> limit;
        const auto fail = [&] {
            if (folderGone)
                QDir(folder).removeRecursively();
            else
                limit.emplace(rlim_t(readFileBytes(name).size() - 1));
        };
        const auto mend = [&] {
            if (folderGone)
                QDir().mkpath(folder);
            else
                limit.reset();
        };
        const QString text =
            folderGone ? QStringLiteral("Cannot open file:") + name +
                             QStringLiteral("\nIt cannot be opened: No such file or directory.")
                       : QStringLiteral("Unable to write to ") + name +
                             QStringLiteral("\nIt cannot be written: File too large.");
        int second = 0;
        const auto ticks = [&](int count) {
            for (int i = 0; i < count; ++i) {
                p.clock.at = Start.addSecs(++second);
                p.main().writeDumpLine();
            }
        };
        const auto boxes = [&] {
            deliverQueuedErrorBoxes();
            return int(p.prompts.shown.size());
        };
        // Every box shown names the failure and its reason.
        const auto allNameTheFailure = [&] {
            return std::all_of(p.prompts.shown.cbegin(), p.prompts.shown.cend(),
                               [&](const auto& shown) { return shown.text == text; });
        };

        fail();
        if (!folderGone && !limit->active())
            QSKIP("the file size limit cannot be set here");
        ticks(3);
        QCOMPARE(boxes(), 1);
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Write Error"));
        QCOMPARE(p.statusToolTip(), text);

        // Confirmed again while it fails: its box once more, then quiet.
        p.enable(Start, Finish, name);
        QCOMPARE(boxes(), 2);
        ticks(2);
        QCOMPARE(boxes(), 2);
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Write Error"));

        // A write gets in: the panel says so, and the next failure is boxed.
        mend();
        ticks(1);
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Writing"));
        QCOMPARE(p.statusToolTip(), QString());
        QVERIFY(readFileBytes(name).startsWith(Banner));
        fail();
        ticks(3);
        QCOMPARE(boxes(), 3);
        QVERIFY(allNameTheFailure());
        QCOMPARE(p.statusToolTip(), text);
        limit.reset();
    }

    // A named pipe as the dump file, given on confirming or put in the
    // file's place while dumping: refused at once as a file that cannot be
    // opened, while the real timer ticks every second; the interface never
    // waits for a reader (a tick that did would hang the test, which the
    // guard ends).
    void namedPipeIsRefusedWithoutWaiting_data() {
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("named pipe on confirming") << true;
        QTest::newRow("file replaced by a named pipe while dumping") << false;
    }

    void namedPipeIsRefusedWithoutWaiting() {
        QFETCH(bool, fromTheStart);
        Program p;
        const QString name = p.folder.filePath("pipe.txt");
        const QString text = QStringLiteral("Cannot open file:") + name +
                             QStringLiteral("\nIt is a named pipe (FIFO), not a file.");
        if (fromTheStart)
            QVERIFY(makeNamedPipe(name));
        p.clock.at = Start.addSecs(1);
        // The longest the interface went without handling its timers.
        QElapsedTimer sinceProbe;
        qint64 longestGap = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceProbe.restart()); });
        int ticks = 0;
        QObject::connect(p.main().dumpTimer(), &QTimer::timeout, [&] { ++ticks; });

        // The same before the dump runs, as the machine allows it now.
        sinceProbe.start();
        probe.start();
        QTest::qWait(2000);
        const qint64 withoutDump = longestGap;
        probe.stop();
        longestGap = 0;

        const HangGuard guard("the dump on a named pipe", std::chrono::seconds(30));
        p.enable(Start, Finish, name);
        sinceProbe.start();
        probe.start();
        if (!fromTheStart) {
            QTRY_VERIFY(ticks >= 1);
            QVERIFY(p.prompts.shown.isEmpty());
            QVERIFY(readFileBytes(name).startsWith(Banner));
            QVERIFY(QFile::remove(name));
            QVERIFY(makeNamedPipe(name));
        }
        const int before = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 3, 20000);
        probe.stop();
        // What a tick holds the interface for, timed on its own: the figure
        // of the run above also holds whatever else the machine did.
        qint64 longestTick = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer tick;
            tick.start();
            p.main().writeDumpLine();
            longestTick = std::max(longestTick, tick.elapsed());
        }
        qInfo("dump ticks on a named pipe: longest %lld ms (target: under 100 ms); the "
              "interface answered its 10 ms timer at most %lld ms apart over %d ticks "
              "(%lld ms in 2 s before the dump ran)",
              static_cast<long long>(longestTick), static_cast<long long>(longestGap), ticks,
              static_cast<long long>(withoutDump));
        QVERIFY2(longestTick < 100, qPrintable(QString::number(longestTick)));
        deliverQueuedErrorBoxes();
        QCOMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].text, text);
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Write Error"));
        QCOMPARE(p.statusToolTip(), text);
        QVERIFY(QFileInfo(name).exists() && !QFileInfo(name).isFile());
    }

    // The file deleted while dumping: the next line starts it again, header
    // first.
    void deletedFileIsStartedAgainWithItsHeader() {
        Program p;
        const QString name = p.folder.filePath("deleted.txt");
        p.enable(Start, Finish, name);
        const QByteArray header = readFileBytes(name);
        p.clock.at = Start.addSecs(1);
        p.main().writeDumpLine();
        QVERIFY(QFile::remove(name));
        p.clock.at = Start.addSecs(2);
        p.main().writeDumpLine();
        QCOMPARE(readFileBytes(name),
                 header + DumpTextForms().time(p.clock.at.time()).toLatin1() + "\t\r\n");
        QCOMPARE(p.status(), QStringLiteral("Dump File Enabled - Writing"));
        deliverQueuedErrorBoxes();
        QVERIFY(p.prompts.shown.isEmpty());
    }

    // The real timer at 1 s under a box that stays open 3.5 s: the ticks
    // under the box show nothing and write nothing; the first tick after it
    // writes (the folder appeared while the box was open).
    void neverTwoBoxesAtOnce() {
        Program p;
        ModalPrompts modal;
        const QString folder = p.folder.filePath("stick");
        const QString name = folder + QStringLiteral("/dump.txt");
        p.clock.at = Start.addSecs(1);
        int ticksUnderBox = 0;
        QObject::connect(p.main().dumpTimer(), &QTimer::timeout, [&] {
            if (modal.open > 0)
                ++ticksUnderBox;
        });
        bool writtenUnderBox = false;
        modal.beforeClose = [&](int) {
            writtenUnderBox = writtenUnderBox || QFileInfo::exists(name);
            QDir().mkpath(folder);
        };

        p.enable(Start, Finish, name); // the box, opened on confirming
        QCOMPARE(modal.shown.size(), 1);
        QVERIFY(ticksUnderBox >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), 20000);
        QCOMPARE(modal.shown.size(), 1);
        QCOMPARE(modal.maxOpen, 1);
        QVERIFY(!writtenUnderBox);
        QVERIFY(readFileBytes(name).startsWith(Banner));
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestDumpCommands)
#include "test_dump_commands.moc"
