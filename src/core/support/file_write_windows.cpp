// Replacing a file on Windows. A file that a program holds open (QFile opens
// without sharing the right to delete) cannot be removed, so a temporary file
// being written needs no mark of its own: removing one succeeds only for a
// file that no save holds any more.
#include "core/support/file_write_platform.h"

#include <QDir>
#include <QFile>

#include <io.h>
#include <windows.h>

namespace {
QString systemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed()
                            : QStringLiteral("system error %1").arg(error);
    ::LocalFree(text);
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}
} // namespace

namespace FileWritePlatform {

bool markInUse(QFile&) {
    return true;
}

void removeIfLeftBehind(const QString& path) {
    QFile::remove(path);
}

bool syncToDisk(QFile& file, QString& reason) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle))
        return true;
    reason = systemReason(::GetLastError());
    return false;
}

bool replaceWith(QFile& temporary, const QString& fileName, QString& reason) {
    // An open file cannot be moved: closed first.
    temporary.close();
    const QString from = QDir::toNativeSeparators(temporary.fileName());
    const QString to = QDir::toNativeSeparators(fileName);
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                      reinterpret_cast<const wchar_t*>(to.utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemReason(::GetLastError());
    return false;
}

} // namespace FileWritePlatform
