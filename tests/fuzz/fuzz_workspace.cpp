// The workspace reader on any bytes: never a crash, never more windows than
// the limit, a loaded block holds nothing but the stored fields, and what is
// read is what a save writes back, both into a new file and into the bytes
// it was read from.
#include "core/files/workspace_file.h"
#include "core/link/baud_rates.h"
#include "core/link/serial_port.h"
#include "core/support/blanks.h"
#include "core/support/ini_file.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

const MainWindowPlacement Current{1, 2, 300, 400, WindowState::Normal};
constexpr int Limit = 10;

// A text as a file gives it back: CR, LF and NUL written as blanks, and no
// blanks around it. (A gas name cut to the field may end in a blank; a CR or
// a NUL in the middle of a line is part of a value read.)
QString asKept(QString text) {
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return trimmedBlanks(text).toString();
}

// A port name as a file gives it back: one that the file keeps as nothing
// (NULs, say) reads as the default port.
QString portAsKept(const QString& name) {
    const QString kept = asKept(name);
    return kept.isEmpty() ? SerialPort::defaultPortName() : kept;
}

// The same workspace, but for what the file's text cannot keep.
bool sameWorkspace(const Workspace& a, const Workspace& b) {
    if (!(a.mainWindow == b.mainWindow) || portAsKept(a.portName) != portAsKept(b.portName) ||
        a.baudIndex != b.baudIndex || a.controllers.size() != b.controllers.size())
        return false;
    for (qsizetype i = 0; i < a.controllers.size(); ++i) {
        const WorkspaceController& x = a.controllers[i];
        const WorkspaceController& y = b.controllers[i];
        ControllerConfig xBlock = x.config;
        ControllerConfig yBlock = y.config;
        if (asKept(xBlock.gasName()) != asKept(yBlock.gasName()))
            return false;
        // 0 and -0 are the same factor.
        if (xBlock.conversionFactor() != yBlock.conversionFactor())
            return false;
        xBlock.setGasName({});
        yBlock.setGasName({});
        xBlock.setConversionFactor(0);
        yBlock.setConversionFactor(0);
        if (x.modbusAddress != y.modbusAddress || !(xBlock == yBlock) || x.left != y.left ||
            x.top != y.top)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile file = IniFile::fromBytes(bytes);
    const Workspace w = readWorkspace(file, Current, Limit);

    check(w.controllers.size() <= Limit);
    check(w.controllersLeftOut >= 0);
    check(w.controllersLeftOut == 0 || w.controllers.size() == Limit);
    check(!w.portName.isEmpty());
    check(w.baudIndex >= 0 && w.baudIndex < BaudRates::Count);
    const int state = int(w.mainWindow.state);
    check(state >= 0 && state <= 2);
    for (const WorkspaceController& c : w.controllers) {
        check(c.config == storedFields(c.config));
        check(c.config.gasName().size() < ControllerConfig::GasNameSize);
    }

    // Into a new file.
    IniFile fresh;
    writeWorkspace(fresh, w);
    const Workspace again = readWorkspace(IniFile::fromBytes(fresh.toBytes()), Current, Limit);
    check(sameWorkspace(w, again));

    // Into the bytes it came from: the keys written win over whatever the
    // file held, and the sections the save does not write are not read.
    writeWorkspace(file, w);
    const Workspace updated = readWorkspace(IniFile::fromBytes(file.toBytes()), Current, Limit);
    check(sameWorkspace(w, updated));
    check(updated.controllersLeftOut == 0);
    return 0;
}
