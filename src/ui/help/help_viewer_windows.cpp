// The help viewer's system-dependent parts on Windows. A child process there
// is not ended with its parent, and an anonymous pipe cannot be waited on
// with the event loop: a thread of its own reads the standard input, and the
// pipe breaking, which comes when the program is gone, ends the viewer.
#include "ui/help/help_viewer_platform.h"

#include <QThread>

#include <atomic>

#include <windows.h>

namespace HelpViewerPlatform {

void endWithParentProcess() {}

bool runsAsSuperuser() {
    // The engine's sandbox works for an administrator on Windows.
    return false;
}

QString crashDescription(int exitCode) {
    return QStringLiteral("crashed (exception 0x%1)")
        .arg(quint32(exitCode), 8, 16, QLatin1Char('0'));
}

} // namespace HelpViewerPlatform

namespace {
class InputThread final : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Cancels the read the thread waits in and waits for the thread to end.
    void stop() {
        while (!wait(50)) {
            const HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, m_threadId.load());
            if (thread) {
                CancelSynchronousIo(thread);
                CloseHandle(thread);
            }
        }
    }

signals:
    void received(const QByteArray& bytes);
    void ended();

protected:
    void run() override {
        m_threadId = GetCurrentThreadId();
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        char bytes[4096];
        DWORD count = 0;
        while (input && input != INVALID_HANDLE_VALUE &&
               ReadFile(input, bytes, sizeof bytes, &count, nullptr) && count > 0)
            emit received(QByteArray(bytes, int(count)));
        emit ended();
    }

private:
    std::atomic<DWORD> m_threadId{0};
};
} // namespace

struct StandardInputReader::Watch {
    InputThread thread;
};

StandardInputReader::StandardInputReader(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<Watch>()) {
    connect(&m_watch->thread, &InputThread::received, this, &StandardInputReader::received,
            Qt::QueuedConnection);
    connect(&m_watch->thread, &InputThread::ended, this, &StandardInputReader::ended,
            Qt::QueuedConnection);
    m_watch->thread.start();
}

StandardInputReader::~StandardInputReader() {
    m_watch->thread.stop();
}

#include "help_viewer_windows.moc"
