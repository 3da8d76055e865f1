#pragma once

#include "support/machine_settings.h"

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
