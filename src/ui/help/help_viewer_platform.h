#pragma once

// The parts of the help viewer and of its handling in the program that
// depend on the system: one source file per platform implements these.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace HelpViewerPlatform {

// In the viewer: has the system end this process as soon as the process
// that started it ends, however it ends. Where the system offers no such
// thing this does nothing, and the end of the viewer's standard input, which
// comes when the program is gone, ends it.
void endWithParentProcess();

// In the viewer: whether it runs with the rights of the system's
// administrator (root), for whom the web engine cannot start its sandbox.
bool runsAsSuperuser();

// In the program: what ended a process that crashed, from the exit code
// QProcess gives for it ("was ended by signal 9 (Killed)").
QString crashDescription(int exitCode);

} // namespace HelpViewerPlatform

// In the viewer: the bytes arriving on its standard input, delivered on the
// thread that made the reader as they come, without that thread ever waiting
// for them.
class StandardInputReader : public QObject {
    Q_OBJECT
public:
    explicit StandardInputReader(QObject* parent = nullptr);
    ~StandardInputReader() override;

signals:
    void received(const QByteArray& bytes);
    // The input has ended (its writer closed it or is gone) or cannot be
    // read; nothing more comes.
    void ended();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};
