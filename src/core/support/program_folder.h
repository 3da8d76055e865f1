#pragma once

#include <QString>

// programFolder: the prefix of the program's own files. The relative names
// ("data\gases.dat", "help\index.mht", "dump.txt") are appended to it without
// an added separator, so a folder read from the settings store is used exactly
// as stored. Set once at start-up; empty until then.
extern QString programFolder;

// The fallback when the settings store is missing: the current directory
// followed by the system's separator ('\' on Windows, '/' elsewhere).
QString defaultProgramFolder();

// folder followed directly by relativeName, which is written with backslashes
// as the program names its files; on systems whose separator is '/' those
// backslashes become '/'.
QString programFilePath(const QString& folder, const QString& relativeName);
