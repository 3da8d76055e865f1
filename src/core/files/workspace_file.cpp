/*
 * Converts a Workspace (main window placement, serial port and controller windows) to and from INI
 * keys. writeWorkspace writes General, Port0 and one ControllerN section per window; readWorkspace
 * reads them back with defaults for missing keys, reads at most a given number of windows and
 * counts the rest. A table of member-function pointers lets writing, reading and storedFields
 * handle the seven byte-wide configuration fields in one shared order. loadWorkspaceFile reads the
 * raw bytes itself, so it can refuse a file that is not regular, has bad text or holds no
 * workspace section before anything is taken from it.
 */
#include "core/files/workspace_file.h"

#include "core/link/baud_rates.h"
#include "core/link/serial_port.h"
#include "core/support/app_error.h"
#include "core/support/bounded_file.h"
#include "core/support/decimal_text.h"
#include "core/support/file_read_error.h"
#include "core/support/ini_file.h"

#include <algorithm>

namespace {
const QString General = QStringLiteral("General");
const QString ProjectVersionKey = QStringLiteral("Project Version");
const QString ControllersCountKey = QStringLiteral("Controllers Count");
const QString WindowLeftKey = QStringLiteral("Window Left");
const QString WindowTopKey = QStringLiteral("Window Top");
const QString WindowWidthKey = QStringLiteral("Window Width");
const QString WindowHeightKey = QStringLiteral("Window Height");
const QString WindowStateKey = QStringLiteral("Window State");

const QString Port = QStringLiteral("Port0");
const QString PortKey = QStringLiteral("Port");
const QString BaudRateKey = QStringLiteral("BaudRate");

const QString ModbusAddressKey = QStringLiteral("Modbus Address");
const QString GasNameKey = QStringLiteral("Gas Name");
const QString ConversionFactorKey = QStringLiteral("Conversion Factor");
const QString OutputLevelKey = QStringLiteral("Output Level");
const QString ModeKey = QStringLiteral("Mode");
const QString RiseTimeKey = QStringLiteral("Rise Time");
const QString RangeKey = QStringLiteral("Range");
const QString OutputStandardKey = QStringLiteral("Output Standard");
const QString GasIndexKey = QStringLiteral("Gas Index");
const QString EnableBeepKey = QStringLiteral("Enable Beep");
const QString DisplayUnitsKey = QStringLiteral("Display Units");

const QString ProjectVersion = QStringLiteral("1.0.0");
const QString DefaultBaudText = QStringLiteral("19200");

QString controllerSection(int i) {
    return QStringLiteral("Controller%1").arg(i);
}

// Whether name is a controller's section: "Controller" and a number.
bool isControllerSection(const QString& name) {
    static const QString Prefix = QStringLiteral("Controller");
    // The prefix ignores letter case and needs at least one more character: "Controller" alone
    // fails, "controller12" passes, "Controller1a" fails on the letter.
    if (name.size() <= Prefix.size() || !name.startsWith(Prefix, Qt::CaseInsensitive))
        return false;
    return std::all_of(name.cbegin() + Prefix.size(), name.cend(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether file holds a section of a workspace: General, Port0 or a
// controller's.
bool holdsWorkspaceSection(const IniFile& file) {
    // General or Port0 alone is enough, even without any controller section or count.
    if (file.sectionExists(General) || file.sectionExists(Port))
        return true;
    const QStringList sections = file.sectionNames();
    // Any ControllerN section counts, whatever number it carries and whatever "Controllers Count"
    // says.
    return std::any_of(sections.cbegin(), sections.cend(), isControllerSection);
}

// The byte-wide fields after "Output Level", in writing order.
struct ByteField {
    // Refers to one of the key constants above; they are built before ByteFields because they come
    // earlier in this file.
    const QString& key;
    uint8_t (ControllerConfig::*get)() const;
    void (ControllerConfig::*set)(uint8_t);
};

// This order is the key order inside each controller section and the copying order in
// storedFields.
const ByteField ByteFields[] = {
    {ModeKey, &ControllerConfig::operationMode, &ControllerConfig::setOperationMode},
    {RiseTimeKey, &ControllerConfig::riseTime, &ControllerConfig::setRiseTime},
    {RangeKey, &ControllerConfig::rangeIndex, &ControllerConfig::setRangeIndex},
    {OutputStandardKey, &ControllerConfig::outputStandard, &ControllerConfig::setOutputStandard},
    {GasIndexKey, &ControllerConfig::gasIndex, &ControllerConfig::setGasIndex},
    {EnableBeepKey, &ControllerConfig::beepEnabled, &ControllerConfig::setBeepEnabled},
    {DisplayUnitsKey, &ControllerConfig::displayUnits, &ControllerConfig::setDisplayUnits},
};

// The low 8 bits of a whole number, as the byte-wide fields keep it.
uint8_t lowByte(int value) {
    // Going through unsigned wraps negative numbers: 261 gives 5, and -1 gives 255.
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// Any other number, a negative one or 3 for example, gives Normal.
WindowState windowStateFrom(int value) {
    switch (value) {
    case int(WindowState::Minimised):
        return WindowState::Minimised;
    case int(WindowState::Maximised):
        return WindowState::Maximised;
    default:
        return WindowState::Normal;
    }
}

void writeController(IniFile& file, int i, const WorkspaceController& c) {
    const QString section = controllerSection(i);
    file.writeInteger(section, ModbusAddressKey, c.modbusAddress);
    file.writeString(section, GasNameKey, c.config.gasName());
    file.writeString(section, ConversionFactorKey,
                     doubleToCommaText(static_cast<double>(c.config.conversionFactor())));
    file.writeInteger(section, OutputLevelKey, c.config.setpoint());
    for (const ByteField& field : ByteFields)
        file.writeInteger(section, field.key, (c.config.*field.get)());
    file.writeInteger(section, WindowLeftKey, c.left);
    file.writeInteger(section, WindowTopKey, c.top);
}

WorkspaceController readController(const IniFile& file, int i) {
    const QString section = controllerSection(i);
    WorkspaceController c;
    // A missing address gives 1, and a number past 255 keeps its low byte: 257 reads as address 1.
    c.modbusAddress = lowByte(file.readInteger(section, ModbusAddressKey, 1));
    // A longer name is cut to the field; a character without a Latin-1 byte
    // becomes '?' (ControllerConfig::setGasName).
    c.config.setGasName(file.readString(section, GasNameKey));
    c.config.setConversionFactor(
        commaTextToFloat(file.readString(section, ConversionFactorKey)).value_or(1.0f));
    // The low 16 bits are taken as a signed setpoint: 65535 reads as -1, 70000 as 4464.
    c.config.setSetpoint(static_cast<int16_t>(static_cast<uint16_t>(
        static_cast<unsigned>(file.readInteger(section, OutputLevelKey, 0)) & 0xFFFFu)));
    for (const ByteField& field : ByteFields)
        (c.config.*field.set)(lowByte(file.readInteger(section, field.key, 0)));
    // Window positions are taken as they stand, with no check against the main window's size.
    c.left = file.readInteger(section, WindowLeftKey, 0);
    c.top = file.readInteger(section, WindowTopKey, 0);
    return c;
}
} // namespace

ControllerConfig storedFields(const ControllerConfig& block) {
    // Starts from a default block and copies only what writeController saves, so the result can be
    // compared with the block of a window that was saved and loaded again.
    ControllerConfig kept;
    kept.setGasName(block.gasName());
    kept.setConversionFactor(block.conversionFactor());
    kept.setSetpoint(block.setpoint());
    for (const ByteField& field : ByteFields)
        (kept.*field.set)((block.*field.get)());
    return kept;
}

void writeWorkspace(IniFile& file, const Workspace& workspace) {
    const MainWindowPlacement& main = workspace.mainWindow;
    file.writeString(General, ProjectVersionKey, ProjectVersion);
    file.writeInteger(General, ControllersCountKey, workspace.controllers.size());
    file.writeInteger(General, WindowLeftKey, main.left);
    file.writeInteger(General, WindowTopKey, main.top);
    file.writeInteger(General, WindowWidthKey, main.width);
    file.writeInteger(General, WindowHeightKey, main.height);
    file.writeInteger(General, WindowStateKey, int(main.state));

    file.writeString(Port, PortKey, workspace.portName);
    // An index outside the list is written as the fallback text "9600" (BaudRates::text).
    file.writeString(Port, BaudRateKey, BaudRates::text(workspace.baudIndex));

    for (int i = 0; i < workspace.controllers.size(); ++i)
        writeController(file, i, workspace.controllers[i]);
}

Workspace readWorkspace(const IniFile& file, const MainWindowPlacement& current,
                        int controllerLimit) {
    Workspace w;
    MainWindowPlacement& main = w.mainWindow;
    // Each default is the current placement, so a missing key leaves that part of the main window
    // where it is.
    main.left = file.readInteger(General, WindowLeftKey, current.left);
    main.top = file.readInteger(General, WindowTopKey, current.top);
    main.width = file.readInteger(General, WindowWidthKey, current.width);
    main.height = file.readInteger(General, WindowHeightKey, current.height);
    main.state = windowStateFrom(file.readInteger(General, WindowStateKey, int(current.state)));

    // Loading starts from an empty workspace: no count, no windows.
    const int count = std::max(0, file.readInteger(General, ControllersCountKey, 0));
    // A negative limit counts as 0. With a count of 12 and a limit of 10, ten windows are read and
    // controllersLeftOut is 2.
    const int read = std::min(count, std::max(0, controllerLimit));
    for (int i = 0; i < read; ++i)
        w.controllers.append(readController(file, i));
    w.controllersLeftOut = count - read;

    // An empty name names no port: the default, as a missing one.
    w.portName = file.readString(Port, PortKey);
    if (w.portName.isEmpty())
        w.portName = SerialPort::defaultPortName();
    // Only a missing key gives "19200"; a text such as "abc" matches no entry and gives
    // FallbackIndex, the "9600" entry.
    w.baudIndex = BaudRates::indexFromText(file.readString(Port, BaudRateKey, DefaultBaudText));
    return w;
}

void saveWorkspaceFile(const QString& fileName, const Workspace& workspace) {
    IniFile file(fileName);
    writeWorkspace(file, workspace);
    file.save();
}

Workspace loadWorkspaceFile(const QString& fileName, const MainWindowPlacement& current,
                            int controllerLimit) {
    // Only a regular file of a bounded size: a device or a pipe could be read
    // without end. A missing file is an error too (unlike the settings and
    // sequence files, which read as empty).
    const BoundedFile read = readRegularFile(fileName, IniFile::MaxFileBytes);
    // The reader's reason is passed on as the clause after the file's name.
    if (!read.wasRead())
        throw FileReadError(fileName, read.reason);
    // A non-empty problem text from IniFile becomes the reason, and nothing is parsed.
    if (const QString problem = IniFile::textProblem(read.content); !problem.isEmpty())
        throw FileReadError(fileName, problem);
    const IniFile file = IniFile::fromBytes(read.content);
    // Any file reads as an INI file: one that is no workspace is refused
    // before anything is taken from it.
    if (read.content.contains('\0') || !holdsWorkspaceSection(file))
        throw FileReadError(fileName, QStringLiteral("it holds no workspace"));
    return readWorkspace(file, current, controllerLimit);
}
