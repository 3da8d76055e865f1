#pragma once

#include <QStringList>

// The serial ports the system reports, sorted without regard to letter case
// (so COM10 comes before COM2), followed by any extra names given at start-up
// (a pseudo-terminal or a /dev/serial/by-id path) that the system did not list.
QStringList availablePortNames();

// Names added to every port list taken after the call (command line --port).
void addExtraPortName(const QString& name);

QStringList sortedPortNames(QStringList names);

// Whether a port of that name is there to be opened now (it may still refuse
// to open). On Windows: the system lists it. Elsewhere: its device file
// exists, a name without a directory being taken under /dev as the serial
// port library does; a symbolic link counts only while its target exists.
bool portPresent(const QString& name);
