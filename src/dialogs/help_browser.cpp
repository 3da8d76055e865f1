#include "dialogs/help_browser.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QStringList>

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
