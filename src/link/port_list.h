#pragma once

#include <QStringList>

// The serial ports the system reports, sorted without regard to letter case
// (so COM10 comes before COM2), followed by any extra names given at start-up
// (a pseudo-terminal or a /dev/serial/by-id path) that the system did not list.
QStringList availablePortNames();

// Names added to every port list taken after the call (command line --port).
void addExtraPortName(const QString& name);

QStringList sortedPortNames(QStringList names);
