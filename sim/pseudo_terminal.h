#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

// A pseudo-terminal pair: the program opens the slave side by its path as a
// serial port; the simulator (or a test) talks on the master side. The slave
// side is put in raw mode at creation and kept open here, so the line stays
// usable while the program closes and reopens its port.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return m_master >= 0; }
    // Path of the slave side (/dev/pts/N).
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Waits up to timeout for bytes from the program; returns what arrived
    // (empty on time-out). Reads everything available at that moment.
    std::vector<uint8_t> readSome(std::chrono::milliseconds timeout);
    // Reads until no byte arrived for `silence`, or `timeout` passed.
    std::vector<uint8_t> readFrame(std::chrono::milliseconds timeout,
                                   std::chrono::milliseconds silence);
    // True when bytes from the program are waiting (after at most timeout).
    bool waitReadable(std::chrono::milliseconds timeout) const;
    bool writeAll(const std::vector<uint8_t>& bytes);
    bool writeAll(const uint8_t* data, size_t count);

    // The line speed (bit/s) the program's port has set on the slave side;
    // 0 when it is none of the system's standard speeds.
    int lineSpeed() const;
    // True for a standard speed, one that lineSpeed() can tell.
    static bool isStandardSpeed(int bitsPerSecond);

    // Makes a symbolic link at linkPath to the slave side, replacing a stale
    // link there (but never another kind of file); the destructor removes it
    // while it still points here. False with a reason when it cannot.
    bool makeLink(const QString& linkPath, QString* reason);
    void removeLink();
    QString linkPath() const { return m_linkPath; }

    // Closes the master side: the program's port then sees its device gone.
    void closeMaster();
    // Also closes the slave side kept open here.
    void closeSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
};
