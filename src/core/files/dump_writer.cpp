#include "core/files/dump_writer.h"

#include "core/device/reference_tables.h"
#include "core/support/bounded_file_platform.h"

#include <QFile>

namespace {
const QString LineEnd = QStringLiteral("\r\n");
const QString Tab = QStringLiteral("\t");
const QString Banner = QString(44, QLatin1Char('*'));

bool hasSecondTab(int unitsMode) {
    return unitsMode == UnitsPercent || unitsMode == UnitsVolts;
}

// Writes bytes into a file opened at its end. A write that does not take all
// the bytes is cut back, so the file never ends in part of a line.
DumpWriteResult writeWhole(QFile& file, const QByteArray& bytes) {
    const qint64 before = file.size();
    // A write the system takes in part is followed by one for the rest,
    // which fails with the system's reason when the medium is full.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 taken = file.write(bytes.constData() + done, bytes.size() - done);
        if (taken <= 0)
            break;
        done += taken;
    }
    if (done == bytes.size()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return {};
    }
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("it took only part of the bytes")
                               : QStringLiteral("it cannot be written: %1").arg(file.errorString());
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
            while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
                ++i;
        } else {
            kept += c;
        }
    }
    return kept.trimmed();
}

bool insideDumpWindow(const DumpSettings& settings, const QDateTime& now) {
    // Later by more than the one millisecond that still counts as the same
    // instant.
    return settings.StartAt.msecsTo(now) > 1 && now.msecsTo(settings.FinishAt) > 1;
}

QByteArray dumpHeader(const DumpSettings& s, const QList<DumpedController>& controllers,
                      const DumpTextForms& forms) {
    QString text = Banner + LineEnd;
    text += QStringLiteral("* KESTRAVO Flow/Pressure Monitor Dump File *") + LineEnd;
    text += Banner + LineEnd + LineEnd;
    if (s.HeadStartDate)
        text += QStringLiteral("Start Date=") + forms.date(s.StartAt.date()) + LineEnd;
    if (s.HeadStartTime)
        text += QStringLiteral("Start Time=") + forms.time(s.StartAt.time()) + LineEnd;
    if (s.HeadFinishDate)
        text += QStringLiteral("Finish Date=") + forms.date(s.FinishAt.date()) + LineEnd;
    if (s.HeadFinishTime)
        text += QStringLiteral("Finish Time=") + forms.time(s.FinishAt.time()) + LineEnd;
    text += LineEnd;
    if (!s.HeadUnits)
        return dumpFileText(text);

    // The set value column's two tabs move the address and the gas name on.
    const QString setColumn = s.BodySet ? QStringLiteral("\t\t") : QString();

    QString addresses = s.BodyTime ? QStringLiteral("MBAddr: \t") : QString();
    QString gases = s.BodyTime ? QStringLiteral("Gas   :\t") : QString();
    QString titles = s.BodyTime ? QStringLiteral("Time [s]\t") : QString();
    const QString afterSetAndTotal = hasSecondTab(s.BodyUnits) ? Tab + Tab : Tab;
    for (const DumpedController& c : controllers) {
        const ControllerConfig& config = c.Values.Config;
        addresses += setColumn + QString::number(c.ModbusAddress) + QLatin1Char(' ') +
                     rangeName(config.RangeIndex()) + Tab;
        gases += setColumn + Tab + config.GasName() + Tab;
        const QString unit = unitText(s.BodyUnits, config);
        if (s.BodySet)
            titles += QStringLiteral("Set [") + unit + QLatin1Char(']') + afterSetAndTotal;
        titles += QStringLiteral("Read [") + unit + QStringLiteral("]\t");
        if (s.BodyTotalizer)
            titles += QStringLiteral("Tot [") + totalUnitText(s.BodyUnits, config) +
                      QLatin1Char(']') + afterSetAndTotal;
    }
    text += addresses + LineEnd + gases + LineEnd + titles + LineEnd;
    return dumpFileText(text);
}

QByteArray dumpLine(const DumpSettings& s, const QTime& now,
                    const QList<DumpedController>& controllers, const DumpTextForms& forms) {
    const QString valueEnd = QStringLiteral("\t\t");
    QString line = s.BodyTime ? forms.time(now) + Tab : QString();
    for (const DumpedController& c : controllers) {
        if (s.BodySet)
            line += setpointValueText(c.Values, s.BodyUnits) + valueEnd;
        line += readingValueText(c.Values, s.BodyUnits) + valueEnd;
        if (s.BodyTotalizer)
            line += totalizerText(c.Values, s.BodyUnits) + valueEnd;
    }
    return dumpFileText(line + LineEnd);
}

QByteArray dumpFileText(const QString& text) {
    QString latin1 = text;
    for (QChar& c : latin1) {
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
    return writeWhole(file, file.size() == 0 ? header + line : line);
}
