#pragma once

#include "core/support/machine_settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>

// A settings store held in memory; installs itself for its lifetime.
class MemorySettings : public MachineSettings {
public:
    explicit MemorySettings(bool present = true) : present(present) { setMachineSettings(this); }
    ~MemorySettings() override { setMachineSettings(nullptr); }

    bool exists() const override { return present; }
    QString value(const QString& name) const override {
        return present ? values.value(name) : QString();
    }
    bool write(const QString& name, const QString& text) override {
        if (!present)
            return false;
        values[name] = text;
        return true;
    }

    bool present;
    QMap<QString, QString> values;
};

// A program folder for a test run: data/gases.dat with the given contents in
// folderPath, which the settings name as "Program Folder", at 19200 baud.
inline void prepareProgramFolder(const QString& folderPath, MemorySettings& settings,
                                 const QByteArray& gasFile) {
    QDir(folderPath).mkpath(QStringLiteral("data"));
    QFile gases(QDir(folderPath).filePath(QStringLiteral("data/gases.dat")));
    if (gases.open(QIODevice::WriteOnly))
        gases.write(gasFile);
    gases.close();
    settings.values[QStringLiteral("Program Folder")] = folderPath + QLatin1Char('/');
    settings.values[QStringLiteral("Baudrate")] = QStringLiteral("19200");
}
