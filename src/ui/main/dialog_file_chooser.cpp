/*
 * Wraps QFileDialog for open, save and update choices, and turns a filter written as alternating
 * description and pattern fields separated by '|' into Qt's filter syntax. Save and update share
 * chooseSaveName, which differs only in whether the dialog asks before overwriting an existing
 * file, and both add the default extension to a chosen name that has no suffix. An empty result
 * means that no file was chosen.
 */
#include "ui/main/dialog_file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The extension is added only when there is a name, an extension and no suffix yet: "data" with
// "cfg" becomes "data.cfg", while "data.txt" stays as it is.
QString withDefaultExtension(const QString& name, const QString& extension) {
    if (name.isEmpty() || extension.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + extension;
}
} // namespace

// Fields are read in pairs, and a trailing unpaired field is dropped. Off Windows,
// "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*)". An empty filter gives an empty
// string.
QString DialogFileChooser::dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
#ifndef Q_OS_WIN
        // "*.*" means every file where it comes from; here it would hide the
        // files without a dot in their names.
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
#endif
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString DialogFileChooser::openFileName(const QString& title, const QString& filter,
                                        const QString& /*defaultExtension*/,
                                        const QString& initialFile) {
    // The open dialog only returns files that exist, so the name stays as chosen.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, initialFile,
                                        dialogFilter(filter));
}

QString DialogFileChooser::saveFileName(const QString& title, const QString& filter,
                                        const QString& defaultExtension,
                                        const QString& initialFile) {
    return chooseSaveName(title, filter, defaultExtension, initialFile, true);
}

QString DialogFileChooser::updateFileName(const QString& title, const QString& filter,
                                          const QString& defaultExtension,
                                          const QString& initialFile) {
    return chooseSaveName(title, filter, defaultExtension, initialFile, false);
}

QString DialogFileChooser::chooseSaveName(const QString& title, const QString& filter,
                                          const QString& defaultExtension,
                                          const QString& initialFile, bool confirmOverwrite) {
    // With confirmOverwrite the dialog itself asks before an existing file is
    // overwritten.
    QFileDialog dialog(QApplication::activeWindow(), title, initialFile, dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // The dialog may already append the suffix itself; withDefaultExtension below adds it only if
    // the returned name still lacks one.
    dialog.setDefaultSuffix(defaultExtension);
    // A rejected dialog, or an accepted one with no selected file, yields an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withDefaultExtension(dialog.selectedFiles().constFirst(), defaultExtension);
}
