#pragma once

#include <QString>

// The per-machine settings store: two string values, "Program Folder" (read
// at start-up, never written) and "Baudrate" (read at start-up, written at
// shutdown). The store is opened, never created: when it does not exist
// nothing is read from it and nothing is written to it.
//
// On Windows it is the registry key HKEY_LOCAL_MACHINE\SOFTWARE\KESTRAVO
// Monitor. Elsewhere it is an INI file, /etc/xdg/KESTRAVO/Monitor.conf unless
// the environment variable KESTRAVO_SETTINGS names another file. The values
// live in its [General] section (names matched without regard to letter
// case):
//
//     [General]
//     Program Folder=/usr/share/kestravo-monitor/
//     Baudrate=19200
//
// The file is the store only when it reads as an INI file (support/
// ini_file.h: a regular file of at most 1 MiB of text in which every line is
// a section, a key, a comment or blank); anything else there (a binary file,
// UTF-16 text, a named pipe, a folder) counts as a store that cannot be
// opened, and problem() says why. Its text is UTF-8 when it is valid UTF-8,
// as registry strings are Unicode ("Program Folder=/home/lab/Ωμέγα/"), and
// 8-bit (Latin-1) otherwise. A value is written by replacing the file in one
// step, only when the file does not already hold it, and only when the file
// itself is writable and its folder lets a new file take its place;
// otherwise nothing is written (the file is never rewritten in place, where
// a crash would lose it).
class MachineSettings {
public:
    virtual ~MachineSettings() = default;

    // Whether the store exists and can be read.
    virtual bool exists() const = 0;
    // Why a store that is there cannot be used, for the operator (the store
    // then does not exist for the program); empty when there is none, or it
    // can be used.
    virtual QString problem() const { return {}; }
    // The value's text; empty when the store or the value is missing.
    virtual QString value(const QString& name) const = 0;
    // Writes the value when the store exists and can be written; true if so,
    // and true, writing nothing, when the store already holds it.
    virtual bool write(const QString& name, const QString& text) = 0;
};

// The store of this machine (registry key or INI file, see above).
class SystemMachineSettings : public MachineSettings {
public:
    bool exists() const override;
    QString problem() const override;
    QString value(const QString& name) const override;
    bool write(const QString& name, const QString& text) override;

    // Where the INI file is looked for, read afresh at each use (not used on
    // Windows).
    static QString iniFilePath();
};

// The process-wide store. Until one is installed, the system's store is used.
MachineSettings& machineSettings();
// Installs s (not owned; nullptr restores the system's store).
void setMachineSettings(MachineSettings* s);
