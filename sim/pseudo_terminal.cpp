/*
 * Opens a pseudo-terminal pair and talks on its master side. The constructor creates the master,
 * unlocks and opens the slave in raw mode, and makes the master non-blocking; any failure leaves
 * the master at -1, so isValid() is false. The read, wait and write methods all work on the
 * master, while lineSpeed reads the slave's settings. makeLink and removeLink manage one symbolic
 * link, whose path is kept for the destructor.
 */
#include "sim/pseudo_terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <utility>

using Clock = std::chrono::steady_clock;

namespace {
// The system's standard line speeds. A port set to any other speed shows a
// marker in place of its speed, so lineSpeed() cannot tell it.
constexpr std::pair<speed_t, int> StandardSpeeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};
} // namespace

PseudoTerminal::PseudoTerminal() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    // The slave cannot be opened until grantpt and unlockpt have succeeded.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        closeMaster();
        return;
    }
    const char* name = ptsname(m_master);
    if (!name) {
        closeMaster();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        closeMaster();
        return;
    }
    termios tio{};
    tcgetattr(m_slave, &tio);
    // Raw mode turns off echo, line editing and character translation, so Modbus bytes pass
    // through unchanged.
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    const int flags = fcntl(m_master, F_GETFL);
    // With a non-blocking master, readSome's loop ends when read finds nothing left, and writeAll
    // waits on POLLOUT when the buffer is full.
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    removeLink();
    closeSlave();
    closeMaster();
}

void PseudoTerminal::closeMaster() {
    if (m_master >= 0)
        ::close(m_master);
    // The fd is set to -1 either way, so a second call, or the destructor after a test closed this
    // side, closes nothing twice.
    m_master = -1;
}

void PseudoTerminal::closeSlave() {
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

std::vector<uint8_t> PseudoTerminal::readSome(std::chrono::milliseconds timeout) {
    std::vector<uint8_t> out;
    if (m_master < 0)
        return out;
    pollfd pfd{m_master, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
    // A hang-up or an error without POLLIN returns empty, the same as a time-out.
    if (ready <= 0 || !(pfd.revents & POLLIN))
        return out;
    uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // Stops at EAGAIN once the buffer is drained, or at end or error, so one call returns
        // everything waiting at that moment.
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

std::vector<uint8_t> PseudoTerminal::readFrame(std::chrono::milliseconds timeout,
                                               std::chrono::milliseconds silence) {
    std::vector<uint8_t> frame = readSome(timeout);
    // The deadline starts after the first wait, so the whole call can take about twice timeout
    // plus one silence.
    const auto deadline = Clock::now() + timeout;
    while (!frame.empty() && Clock::now() < deadline) {
        auto more = readSome(silence);
        if (more.empty())
            break;
        frame.insert(frame.end(), more.begin(), more.end());
    }
    return frame;
}

bool PseudoTerminal::writeAll(const std::vector<uint8_t>& bytes) {
    return writeAll(bytes.data(), bytes.size());
}

bool PseudoTerminal::writeAll(const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, data + done, count - done);
        if (n < 0) {
            // EAGAIN (buffer full) and EINTR retry after waiting up to 100 ms for room; any other
            // error fails the call.
            if (errno == EAGAIN || errno == EINTR) {
                pollfd pfd{m_master, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool PseudoTerminal::waitReadable(std::chrono::milliseconds timeout) const {
    if (m_master < 0)
        return false;
    pollfd pfd{m_master, POLLIN, 0};
    return ::poll(&pfd, 1, static_cast<int>(timeout.count())) > 0 && (pfd.revents & POLLIN);
}

int PseudoTerminal::lineSpeed() const {
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
        return 0;
    // The output speed stands for the port's speed; a speed missing from StandardSpeeds gives 0.
    const speed_t speed = cfgetospeed(&tio);
    for (const auto& [constant, bitsPerSecond] : StandardSpeeds)
        if (constant == speed)
            return bitsPerSecond;
    return 0;
}

bool PseudoTerminal::isStandardSpeed(int bitsPerSecond) {
    for (const auto& entry : StandardSpeeds)
        if (entry.second == bitsPerSecond)
            return true;
    return false;
}

bool PseudoTerminal::makeLink(const QString& linkPath, QString* reason) {
    const QFileInfo existing(linkPath);
    // Only an existing symbolic link is removed. A regular file or a directory at the path makes
    // the call fail with *reason set.
    if (existing.isSymLink()) {
        if (!QFile::remove(linkPath)) {
            *reason = QStringLiteral("cannot replace the old link %1").arg(linkPath);
            return false;
        }
    } else if (existing.exists()) {
        *reason = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath);
        return false;
    }
    if (!QFile::link(m_slavePath, linkPath)) {
        *reason = QStringLiteral("cannot create the link %1").arg(linkPath);
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

void PseudoTerminal::removeLink() {
    if (m_linkPath.isEmpty())
        return;
    const QFileInfo info(m_linkPath);
    // A link that now points elsewhere is left alone; the stored path is cleared either way.
    if (info.isSymLink() && info.symLinkTarget() == m_slavePath)
        QFile::remove(m_linkPath);
    m_linkPath.clear();
}
