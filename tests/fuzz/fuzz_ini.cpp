// The INI reader on any bytes, and writing one key into what it read: never a
// crash, the saved form reads back to itself, a written value reads back as
// written (line breaks blanked, blanks around it dropped) and a write changes
// at most the lines it owns. A sequence read from it stays within the block
// and its ranges, and reads back the same after a save. The same bytes with
// lone CR line ends, and behind a UTF-8 byte-order mark, read as the same
// lines.
#include "core/files/sequence_file.h"
#include "core/support/ini_file.h"

#include <QByteArrayList>

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

QString expectedValue(QString value) {
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && (value[begin] == u' ' || value[begin] == u'\t'))
        ++begin;
    while (end > begin && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    return value.mid(begin, end - begin);
}

// The same lines with a lone CR ending each.
QByteArray withLoneCr(QByteArray bytes) {
    return bytes.replace("\r\n", "\r").replace('\n', '\r');
}

QByteArrayList linesOf(const QByteArray& saved) {
    QByteArrayList lines = saved.split('\n');
    lines.removeLast(); // after the last line end
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);

    const QByteArray saved = ini.toBytes();
    check(IniFile::fromBytes(saved).toBytes() == saved);
    // Saved lines end with CR LF, and no line holds a CR or an LF of its own.
    check(saved.count('\r') == saved.count('\n') && saved.count("\r\n") == saved.count('\n'));

    check(IniFile::fromBytes(withLoneCr(bytes)).toBytes() == saved);
    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    if (!bytes.startsWith(byteOrderMark))
        check(IniFile::fromBytes(byteOrderMark + bytes).toBytes() == byteOrderMark + saved);
    (void)IniFile::textProblem(bytes);
    check(ini.firstForeignLine() >= 0 && ini.firstForeignLine() <= linesOf(saved).size());

    ControllerConfig block;
    readSequence(ini, block);
    check(block.stepCount() <= ControllerConfig::StepCapacity);
    for (int i = 0; i < block.stepCount(); ++i) {
        const SequenceStep step = block.step(i);
        check(step.level <= 1000);
    }
    IniFile copy;
    writeSequence(copy, block);
    ControllerConfig reread;
    readSequence(IniFile::fromBytes(copy.toBytes()), reread);
    check(reread == block);

    static const char* const Keys[] = {"File Version", "Step Count", "Step Kind",
                                       "Step Period",  "Value",      "Gas Name"};
    const QString section =
        size % 3 == 0 ? QStringLiteral("General") : QStringLiteral("Step%1").arg(size % 23);
    const QString key = QString::fromLatin1(Keys[size % 6]);
    (void)ini.readInteger(section, key, 0);
    (void)ini.readString(section, key);

    const QString value = QString::fromLatin1(bytes.right(40));
    ini.writeString(section, key, value);
    check(ini.readString(section.toUpper(), key.toLower(), "<none>") == expectedValue(value));

    const QByteArrayList before = linesOf(saved);
    const QByteArrayList after = linesOf(ini.toBytes());
    const qsizetype added = after.size() - before.size();
    check(added >= 0 && added <= 2);
    qsizetype differing = 0;
    if (added == 0) {
        for (qsizetype i = 0; i < before.size(); ++i)
            differing += before[i] != after[i];
        check(differing <= 1);
    } else if (added == 1) {
        qsizetype i = 0;
        while (i < before.size() && before[i] == after[i])
            ++i;
        for (; i < before.size(); ++i)
            check(before[i] == after[i + 1]);
    } else {
        check(after.mid(0, before.size()) == before);
    }
    return 0;
}
