#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test run when the work it guards hangs: unless it is released
// (destroyed) within the given time, a watchdog thread stops the process
// with a fatal error naming the work. So a read that blocks for good fails
// the test instead of hanging it; the time is a margin for a hang, not a
// limit on how fast the work must be. elapsedMs() measures the work.
class HangGuard {
public:
    HangGuard(const QByteArray& what, std::chrono::seconds limit)
        : m_what(what), m_watchdog([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_released.wait_for(lock, limit, [this] { return m_done; }))
                  qFatal("%s: still running after %lld s, it hangs", m_what.constData(),
                         static_cast<long long>(limit.count()));
          }) {
        m_clock.start();
    }

    ~HangGuard() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_one();
        m_watchdog.join();
    }

    qint64 elapsedMs() const { return m_clock.elapsed(); }

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    QByteArray m_what;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    QElapsedTimer m_clock;
    std::thread m_watchdog;
};
