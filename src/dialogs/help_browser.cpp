#include "dialogs/help_browser.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Qt GUI's own setter of the context that every OpenGL context of the
// program shares with. The application object calls it at start-up when
// Qt::AA_ShareOpenGLContexts is set; Qt exports it but declares it only in a
// private header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {
// The web engine draws with OpenGL contexts shared with Qt's global one and
// crashes without it where the display offers OpenGL. The usual way is to
// have the application object create that context at start-up
// (Qt::AA_ShareOpenGLContexts), but on an X display that alone costs more
// than a third of the start-up, for the OpenGL driver loads. So the context
// is made here, once, just before the engine loads, exactly as the
// application object would make it: a context that could not be created is
// kept too, and the engine then says so and draws without OpenGL.
void ensureSharedOpenGLContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    // Removed while the display connection still exists, as the application
    // object removes its own.
    qAddPostRoutine([] {
        delete QOpenGLContext::globalShareContext();
        qt_gl_set_global_share_context(nullptr);
    });
}

// The web engine's sandbox cannot work for root, and the engine does not
// start there with it on: it ends the whole process ("Running as root without
// --no-sandbox is not supported"), every window with it. For root the engine
// is therefore started without its sandbox, its own way for that case; any
// other user keeps it. The engine reads QTWEBENGINE_DISABLE_SANDBOX (and
// QTWEBENGINE_CHROMIUM_FLAGS) only once, as it starts, which is after its
// module is loaded: setting the variable here, just before the load, is in
// time. A value the environment already has is left as it is.
void startEngineWithoutSandboxForRoot() {
#ifdef Q_OS_UNIX
    if ((getuid() == 0 || geteuid() == 0) &&
        !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

// The engine forks its page processes from zygotes, helper processes it
// starts with itself and keeps until the program ends (about 50 MiB resident
// each). Without its sandbox it needs none: with --no-zygote it starts a page
// process only when a page needs one, so no helper process is left once the
// help window has released its browser. With the sandbox on, the engine
// refuses the option by ending the process, so it is given only when the
// sandbox is off. Read at the engine's start, as the sandbox setting is.
void startEngineWithoutZygoteWithoutSandbox() {
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-zygote"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-zygote").trimmed());
#endif
}

QStringList moduleCandidates() {
    const QString chosen = qEnvironmentVariable("KESTRAVO_HELP_BROWSER");
    if (!chosen.isEmpty())
        return {chosen};
    const QString name = QStringLiteral("kestravo-help-browser");
    QStringList candidates;
    candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
#ifdef KESTRAVO_HELP_BROWSER_INSTALL_DIR
    candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                      QStringLiteral(KESTRAVO_HELP_BROWSER_INSTALL_DIR) + QLatin1Char('/') + name;
#endif
    return candidates;
}

// The entry point, resolved once. A module that loaded stays loaded for the
// rest of the program: the browsers it made may still exist.
CreateHelpBrowserFunction resolveEntry(QString& error) {
    static CreateHelpBrowserFunction entry = nullptr;
    if (entry)
        return entry;
    ensureSharedOpenGLContext();
    startEngineWithoutSandboxForRoot();
    startEngineWithoutZygoteWithoutSandbox();
    // The engine prints its OpenGL set-up on the terminal when it starts;
    // QT_LOGGING_RULES="qt.webenginecontext.info=true" brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QStringList reasons;
    for (const QString& path : moduleCandidates()) {
        QLibrary library(path);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        entry = reinterpret_cast<CreateHelpBrowserFunction>(
            library.resolve(KESTRAVO_HELP_BROWSER_ENTRY));
        if (entry)
            return entry;
        reasons << library.errorString();
        library.unload();
    }
    error = reasons.join(QLatin1Char('\n'));
    return nullptr;
}
} // namespace

HelpBrowser* createHelpBrowser(QWidget* parent, QString& error) {
    const CreateHelpBrowserFunction entry = resolveEntry(error);
    return entry ? entry(parent) : nullptr;
}
