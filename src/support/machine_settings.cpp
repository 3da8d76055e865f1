/*
 * Reads and writes named machine-wide text settings. On Windows they are values of one registry
 * key under the local machine's software branch; elsewhere they are entries in the General section
 * of an INI file, whose path an environment variable can override. Neither store is created here:
 * a missing store gives empty values and writes that return false. machineSettings hands out the
 * store held by a process-wide seam, which starts with the system store and which
 * setMachineSettings can replace.
 */
#include "support/machine_settings.h"

#include "support/file_write_error.h"
#include "support/ini_file.h"
#include "support/seam.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
#ifdef Q_OS_WIN
const char* const RegistryParent = "HKEY_LOCAL_MACHINE\\SOFTWARE";
const char* const RegistryKey = "KESTRAVO Monitor";
#endif

} // namespace

QString SystemMachineSettings::iniFilePath() {
    // A non-empty value of the environment variable wins over the fixed path; an unset or empty
    // one falls through to it.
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

QString SystemMachineSettings::value(const QString& name) const {
    // A missing key gives an empty string, and so does a missing value under an existing key.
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
    key.setValue(name, text);
    // The write is flushed at once, so the status below reflects this write and not a later one.
    key.sync();
    return key.status() == QSettings::NoError;
}

#else

namespace {
const QString Section = QStringLiteral("General");
}

bool SystemMachineSettings::exists() const {
    const QFileInfo info(iniFilePath());
    return info.isFile() && info.isReadable();
}

QString SystemMachineSettings::value(const QString& name) const {
    if (!exists())
        return {};
    return IniFile(iniFilePath()).readString(Section, name);
}

bool SystemMachineSettings::write(const QString& name, const QString& text) {
    const QString path = iniFilePath();
    // A missing or read-only file gives false before anything is written to it.
    if (!exists() || !QFileInfo(path).isWritable())
        return false;
    IniFile file(path);
    file.writeString(Section, name, text);
    try {
        file.save();
        return true;
    } catch (const FileWriteError&) {
        // The file may be writable in a folder that is not (/etc/xdg): then
        // it is rewritten in place, as the registry value would be.
        QFile direct(path);
        const QByteArray bytes = file.toBytes();
        // Succeeds only if the whole serialized file goes out in one write; a short write gives
        // false.
        return direct.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               direct.write(bytes) == bytes.size();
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
