// The help viewer's system-dependent parts on Linux and other POSIX systems.
#include "ui/help/help_viewer_platform.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace HelpViewerPlatform {

void endWithParentProcess() {
#ifdef Q_OS_LINUX
    // The end of the standard input would end the viewer too, but only while
    // its event loop runs; the signal ends it whatever it is doing.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
}

bool runsAsSuperuser() {
    return getuid() == 0 || geteuid() == 0;
}

QString crashDescription(int exitCode) {
    const char* name = strsignal(exitCode);
    return name ? QStringLiteral("was ended by signal %1 (%2)")
                      .arg(exitCode)
                      .arg(QString::fromLocal8Bit(name))
                : QStringLiteral("was ended by signal %1").arg(exitCode);
}

} // namespace HelpViewerPlatform

struct StandardInputReader::Watch {
    QSocketNotifier notifier{STDIN_FILENO, QSocketNotifier::Read};
};

StandardInputReader::StandardInputReader(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<Watch>()) {
    connect(&m_watch->notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[4096];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count > 0) {
            emit received(QByteArray(bytes, count));
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            m_watch->notifier.setEnabled(false);
            emit ended();
        }
    });
}

StandardInputReader::~StandardInputReader() = default;
