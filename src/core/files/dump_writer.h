#pragma once

#include "core/device/display_texts.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The dump file: the values of every controller window written as one
// tab-separated line per interval, while the time lies between a start and a
// finish. The file starts with a header (a banner, the start and finish date
// and time, and three column lines: addresses with ranges, gas names, column
// titles), written anew each time the operator confirms the dump settings.
//
//   ********************************************
//   * KESTRAVO Flow/Pressure Monitor Dump File *
//   ********************************************
//   <empty line>
//   Start Date=<date>          each of these four lines only when chosen
//   Start Time=<time>
//   Finish Date=<date>
//   Finish Time=<time>
//   <empty line>
//   MBAddr: \t  per window: [\t\t] <address> <range>\t       the three
//   Gas   :\t   per window: [\t\t] \t<gas name>\t              column lines,
//   Time [s]\t  per window: [Set [u]\t] Read [u]\t [Tot [t]\t] when chosen
//
//   <time>\t    per window: [<set>\t\t] <read>\t\t [<total>\t\t]
//
// The parts in brackets follow the chosen columns (time, set value,
// totalizer; the read value is always written). In the percent and volts
// modes the set and totalizer titles carry one more tab. The data lines have
// two tabs after each value, the title line one. Every line ends in CR LF on
// every system; the file is written in Latin-1, like the program's other
// text files, so a gas name comes back as the controller's bytes.
//
// Writing only reads values the windows already hold: the dump never talks
// to a controller.

// The dump settings the operator confirmed.
struct DumpSettings {
    QString fileName;
    QDateTime startAt;
    QDateTime finishAt;
    bool headStartDate = true;
    bool headStartTime = true;
    bool headFinishDate = true;
    bool headFinishTime = true;
    bool headUnits = true; // the three column lines
    bool bodyTime = true;
    bool bodySet = true;
    bool bodyRead = true; // kept as set; the read value column is always written
    bool bodyTotalizer = true;
    int bodyUnits = UnitsEngineering; // 0 to 3
};

// What the dump takes from one controller window.
struct DumpedController {
    int modbusAddress = 0;
    ControllerValues values;
};

// The date and time texts of the dump file: the locale's short date form and
// long time form. The long time form is taken without its time zone part
// (Qt's long form names the zone, the operators' systems do not: the zone
// would put the same words into every line).
class DumpTextForms {
public:
    // The program passes the system's regional settings (QLocale::system());
    // tests pass a fixed locale.
    explicit DumpTextForms(const QLocale& locale = QLocale::system());

    QString date(const QDate& date) const;
    QString time(const QTime& time) const;
    // The long time form as a QTime format, for the dialog's time pickers.
    QString timeFormat() const { return m_timeFormat; }

    // A time format with its time zone sections (and the blanks before them)
    // removed; quoted text stays.
    static QString withoutTimeZone(const QString& format);

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
};

// True when now lies strictly after StartAt and strictly before FinishAt.
// Two instants within one millisecond of each other count as the same
// instant, so neither bound is ever inside.
bool insideDumpWindow(const DumpSettings& settings, const QDateTime& now);

// The header as it starts the file, CR LF line ends.
QByteArray dumpHeader(const DumpSettings& settings, const QList<DumpedController>& controllers,
                      const DumpTextForms& forms);

// One data line for the time now, CR LF at its end.
QByteArray dumpLine(const DumpSettings& settings, const QTime& now,
                    const QList<DumpedController>& controllers, const DumpTextForms& forms);

// The file's bytes for a text: Latin-1. A blank from outside Latin-1 (the
// narrow no-break space some locales put before AM/PM) becomes a plain
// blank; any other character without a Latin-1 byte becomes '?'.
QByteArray dumpFileText(const QString& text);

// The outcome of writing the file.
enum class DumpWrite {
    Written,
    CannotOpen,  // the file could not be created or opened, or is no file
    CannotWrite, // it opened, but the bytes did not all go in
};

// What became of writing the file and, for a failure, why: a clause that
// reads after the file's name ("it is a named pipe (FIFO), not a file").
struct DumpWriteResult {
    DumpWrite outcome = DumpWrite::Written;
    QString reason;

    bool written() const { return outcome == DumpWrite::Written; }
};

// The message box text for a failure: "Cannot open file:<name>" or
// "Unable to write to <name>", and the reason as a sentence on a line of its
// own; empty for Written.
QString dumpWriteErrorText(const DumpWriteResult& result, const QString& fileName);

// Only a regular file is written, or a new one: a named pipe, a device, a
// folder or a socket in its place is refused as a file that cannot be
// opened, and the opening never waits (a named pipe's would wait for a
// reader). The file is closed again before returning.

// Creates fileName (emptying it when it exists) and writes the header.
DumpWriteResult startDumpFile(const QString& fileName, const QByteArray& header);

// Opens fileName for appending and adds line. A file that is not there any
// more (deleted while dumping) is created again, and a file that is empty
// gets the header before the line.
DumpWriteResult appendToDumpFile(const QString& fileName, const QByteArray& line,
                                 const QByteArray& header);
