/*
 * Builds the text of a dump file and writes it as Latin-1. dumpHeader produces the banner,
 * optional start and finish stamps and the address, gas and title rows; dumpLine produces one
 * tab-separated row of values per sample; dumpFileText converts either to bytes. startDumpFile
 * empties the file and writes the header, and appendToDumpFile reopens the file for each line.
 * DumpTextForms fixes the locale's date and time formats once, so the header and the lines agree.
 */
#include "core/files/dump_writer.h"

#include "core/device/reference_tables.h"
#include "core/support/bounded_file_platform.h"

#include <QFile>

namespace {
const QString LineEnd = QStringLiteral("\r\n");
const QString Tab = QStringLiteral("\t");
// 44 asterisks, the width of the title line between the two banners.
const QString Banner = QString(44, QLatin1Char('*'));

bool hasSecondTab(int unitsMode) {
    // In percent and volts units, the Set and Tot titles are followed by two tabs instead of one.
    return unitsMode == UnitsPercent || unitsMode == UnitsVolts;
}

// Writes bytes into a file opened at its end. A write that does not take all
// the bytes is cut back, so the file never ends in part of a line.
DumpWriteResult writeWhole(QFile& file, const QByteArray& bytes) {
    // The size before writing is the point the file is cut back to on failure.
    const qint64 before = file.size();
    // A write the system takes in part is followed by one for the rest,
    // which fails with the system's reason when the medium is full.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 taken = file.write(bytes.constData() + done, bytes.size() - done);
        // A zero or negative result ends the loop with done short, so the cut-back path runs.
        if (taken <= 0)
            break;
        done += taken;
    }
    if (done == bytes.size()) {
        file.close();
        // Success needs every byte taken and no error reported after the close.
        if (file.error() == QFileDevice::NoError)
            return {};
    }
    // No error with bytes still missing means the loop stopped on a write that took nothing.
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("it took only part of the bytes")
                               : QStringLiteral("it cannot be written: %1").arg(file.errorString());
    // Only a file still open is cut back.
    if (file.isOpen()) {
        file.resize(before);
        file.close();
    }
    return {DumpWrite::CannotWrite, reason};
}

// Opens the file unbuffered, so that each write() is a write to the system
// and its result says whether the bytes went in.
bool openForWriting(QFile& file, bool emptied, DumpWriteResult& failure) {
    QString reason;
    if (BoundedFilePlatform::openRegularFileForWriting(file, emptied, reason))
        return true;
    failure = {DumpWrite::CannotOpen, reason};
    return false;
}
} // namespace

DumpTextForms::DumpTextForms(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(withoutTimeZone(locale.timeFormat(QLocale::LongFormat))) {}

QString DumpTextForms::date(const QDate& date) const {
    return m_locale.toString(date, m_dateFormat);
}

QString DumpTextForms::time(const QTime& time) const {
    return m_locale.toString(time, m_timeFormat);
}

// Drops every unquoted run of 't' together with the spaces before it, and keeps quoted text whole.
// E.g. "h:mm:ss AP t" gives "h:mm:ss AP", and "'at' t" gives "'at'".
QString DumpTextForms::withoutTimeZone(const QString& format) {
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            kept += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            // A run such as "tttt" is skipped as one zone field.
            while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
                ++i;
        } else {
            kept += c;
        }
    }
    // Trimming removes the space left behind by a leading zone, e.g. "t HH:mm" gives "HH:mm".
    return kept.trimmed();
}

// Both bounds are exclusive with a 1 ms margin: a now 1 ms after startAt is outside, 2 ms after is
// inside, and the same holds before finishAt.
bool insideDumpWindow(const DumpSettings& settings, const QDateTime& now) {
    // Later by more than the one millisecond that still counts as the same
    // instant.
    return settings.startAt.msecsTo(now) > 1 && now.msecsTo(settings.finishAt) > 1;
}

QByteArray dumpHeader(const DumpSettings& s, const QList<DumpedController>& controllers,
                      const DumpTextForms& forms) {
    QString text = Banner + LineEnd;
    text += QStringLiteral("* KESTRAVO Flow/Pressure Monitor Dump File *") + LineEnd;
    text += Banner + LineEnd + LineEnd;
    if (s.headStartDate)
        text += QStringLiteral("Start Date=") + forms.date(s.startAt.date()) + LineEnd;
    if (s.headStartTime)
        text += QStringLiteral("Start Time=") + forms.time(s.startAt.time()) + LineEnd;
    if (s.headFinishDate)
        text += QStringLiteral("Finish Date=") + forms.date(s.finishAt.date()) + LineEnd;
    if (s.headFinishTime)
        text += QStringLiteral("Finish Time=") + forms.time(s.finishAt.time()) + LineEnd;
    text += LineEnd;
    // Without units, the header ends after the blank line, with no address, gas or title rows.
    if (!s.headUnits)
        return dumpFileText(text);

    // The set value column's two tabs move the address and the gas name on.
    const QString setColumn = s.bodySet ? QStringLiteral("\t\t") : QString();

    // With the time column on, each header row opens with a label cell above the time values.
    QString addresses = s.bodyTime ? QStringLiteral("MBAddr: \t") : QString();
    QString gases = s.bodyTime ? QStringLiteral("Gas   :\t") : QString();
    QString titles = s.bodyTime ? QStringLiteral("Time [s]\t") : QString();
    const QString afterSetAndTotal = hasSecondTab(s.bodyUnits) ? Tab + Tab : Tab;
    for (const DumpedController& c : controllers) {
        const ControllerConfig& config = c.values.config;
        addresses += setColumn + QString::number(c.modbusAddress) + QLatin1Char(' ') +
                     rangeName(config.rangeIndex()) + Tab;
        // Each gas cell gets one more leading tab than its address cell.
        gases += setColumn + Tab + config.gasName() + Tab;
        const QString unit = unitText(s.bodyUnits, config);
        if (s.bodySet)
            titles += QStringLiteral("Set [") + unit + QLatin1Char(']') + afterSetAndTotal;
        titles += QStringLiteral("Read [") + unit + QStringLiteral("]\t");
        if (s.bodyTotalizer)
            titles += QStringLiteral("Tot [") + totalUnitText(s.bodyUnits, config) +
                      QLatin1Char(']') + afterSetAndTotal;
    }
    text += addresses + LineEnd + gases + LineEnd + titles + LineEnd;
    return dumpFileText(text);
}

QByteArray dumpLine(const DumpSettings& s, const QTime& now,
                    const QList<DumpedController>& controllers, const DumpTextForms& forms) {
    // Every value ends with two tabs whatever the units mode.
    const QString valueEnd = QStringLiteral("\t\t");
    QString line = s.bodyTime ? forms.time(now) + Tab : QString();
    for (const DumpedController& c : controllers) {
        if (s.bodySet)
            line += setpointValueText(c.values, s.bodyUnits) + valueEnd;
        line += readingValueText(c.values, s.bodyUnits) + valueEnd;
        if (s.bodyTotalizer)
            line += totalizerText(c.values, s.bodyUnits) + valueEnd;
    }
    return dumpFileText(line + LineEnd);
}

QByteArray dumpFileText(const QString& text) {
    QString latin1 = text;
    for (QChar& c : latin1) {
        // Space characters above 0xFF, such as a narrow no-break space a locale may put in times,
        // become plain spaces; other characters above 0xFF are left to toLatin1's substitution.
        if (c.unicode() > 0xff && c.isSpace())
            c = QLatin1Char(' ');
    }
    return latin1.toLatin1();
}

QString dumpWriteErrorText(const DumpWriteResult& result, const QString& fileName) {
    QString text;
    switch (result.outcome) {
    case DumpWrite::Written:
        return {};
    case DumpWrite::CannotOpen:
        text = QStringLiteral("Cannot open file:") + fileName;
        break;
    case DumpWrite::CannotWrite:
        text = QStringLiteral("Unable to write to ") + fileName;
        break;
    }
    if (!result.reason.isEmpty())
        text += u'\n' + result.reason.left(1).toUpper() + result.reason.mid(1) + u'.';
    return text;
}

DumpWriteResult startDumpFile(const QString& fileName, const QByteArray& header) {
    QFile file(fileName);
    DumpWriteResult result;
    // Passing true empties the file, so a new dump replaces any earlier content.
    if (!openForWriting(file, true, result))
        return result;
    return writeWhole(file, header);
}

DumpWriteResult appendToDumpFile(const QString& fileName, const QByteArray& line,
                                 const QByteArray& header) {
    QFile file(fileName);
    DumpWriteResult result;
    if (!openForWriting(file, false, result))
        return result;
    // A file found empty on reopening gets the header again before the line.
    return writeWhole(file, file.size() == 0 ? header + line : line);
}
