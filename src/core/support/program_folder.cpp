#include "core/support/program_folder.h"

#include <QDir>

QString programFolder;

QString defaultProgramFolder() {
    return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
}

QString programFilePath(const QString& folder, const QString& relativeName) {
#ifdef Q_OS_WIN
    return folder + relativeName;
#else
    // Plain concatenation: "data\gases.dat" under "/opt/k/" becomes "/opt/k/data/gases.dat".
    QString name = relativeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + name;
#endif
}
