#include "core/support/machine_settings.h"

#include "core/support/file_read_error.h"
#include "core/support/file_write_error.h"
#include "core/support/ini_file.h"
#include "core/support/seam.h"

#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <optional>

namespace {
#ifdef Q_OS_WIN
const char* const RegistryParent = "HKEY_LOCAL_MACHINE\\SOFTWARE";
const char* const RegistryKey = "KESTRAVO Monitor";
#endif

} // namespace

QString SystemMachineSettings::iniFilePath() {
    const QString overridden = qEnvironmentVariable("KESTRAVO_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    return QStringLiteral("/etc/xdg/KESTRAVO/Monitor.conf");
}

#ifdef Q_OS_WIN

bool SystemMachineSettings::exists() const {
    // Looking at the parent key's children never creates the key itself.
    QSettings parent(QString::fromLatin1(RegistryParent), QSettings::NativeFormat);
    return parent.childGroups().contains(QString::fromLatin1(RegistryKey), Qt::CaseInsensitive);
}

// A registry key is either there and opened, or not there: it has no
// content of the wrong kind.
QString SystemMachineSettings::problem() const {
    return {};
}

QString SystemMachineSettings::value(const QString& name) const {
    if (!exists())
        return {};
    QSettings key(QString::fromLatin1(RegistryParent) + '\\' + QString::fromLatin1(RegistryKey),
                  QSettings::NativeFormat);
    return key.value(name).toString();
}

bool SystemMachineSettings::write(const QString& name, const QString& text) {
    if (!exists())
        return false;
    QSettings key(QString::fromLatin1(RegistryParent) + '\\' + QString::fromLatin1(RegistryKey),
                  QSettings::NativeFormat);
    if (key.contains(name) && key.value(name).toString() == text)
        return true;
    key.setValue(name, text);
    key.sync();
    return key.status() == QSettings::NoError;
}

#else

namespace {
const QString Section = QStringLiteral("General");

// The settings file as an INI file; nothing when there is none, or when it
// is not one (problem then says why).
std::optional<IniFile> readStore(QString* problem = nullptr) {
    const QString path = SystemMachineSettings::iniFilePath();
    try {
        // The program's own mapping of registry strings, which are Unicode:
        // UTF-8 when the file is valid UTF-8 (a folder name in any script).
        IniFile file(path, IniFile::Text::Utf8WhenValid);
        // A missing file reads as an empty one: no store.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        if (const qsizetype line = file.firstForeignLine(); line > 0) {
            if (problem)
                *problem = QStringLiteral("Unable to read %1: it is not an INI file (line %2 is "
                                          "not a section, a key or a comment)")
                               .arg(path, QString::number(line));
            return std::nullopt;
        }
        return file;
    } catch (const FileReadError& error) {
        if (problem)
            *problem = error.text();
        return std::nullopt;
    }
}
} // namespace

bool SystemMachineSettings::exists() const {
    return readStore().has_value();
}

QString SystemMachineSettings::problem() const {
    QString problem;
    readStore(&problem);
    return problem;
}

QString SystemMachineSettings::value(const QString& name) const {
    const std::optional<IniFile> store = readStore();
    return store ? store->readString(Section, name) : QString();
}

bool SystemMachineSettings::write(const QString& name, const QString& text) {
    const QString path = iniFilePath();
    QString problem;
    std::optional<IniFile> store = readStore(&problem);
    if (!store) {
        if (!problem.isEmpty())
            qWarning().noquote() << "KESTRAVO Monitor:" << name << "not stored:" << problem;
        return false;
    }
    // A file that already holds the value is left exactly as it is.
    if (store->valueExists(Section, name) && store->readString(Section, name) == text)
        return true;
    if (!QFileInfo(path).isWritable())
        return false;
    store->writeString(Section, name, text);
    try {
        store->save();
        return true;
    } catch (const FileWriteError& error) {
        // A folder that takes no new file (/etc/xdg for a user): the file is
        // left exactly as it was.
        qWarning().noquote() << "KESTRAVO Monitor:" << name << "not stored:" << error.text();
        return false;
    }
}

#endif

namespace {
Seam<MachineSettings>& settingsSeam() {
    // Built on first use: the system store reads the environment.
    static SystemMachineSettings system;
    static Seam<MachineSettings> seam(system);
    return seam;
}
} // namespace

MachineSettings& machineSettings() {
    return settingsSeam().get();
}

void setMachineSettings(MachineSettings* s) {
    settingsSeam().install(s);
}
