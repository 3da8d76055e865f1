#pragma once

#include <QString>

// What the operator can do about a serial port the system refuses to open
// for lack of rights: on Linux a port device belongs to a group (dialout for
// the usual serial adapters) whose members may read and write it, so a user
// outside that group is told to join it ("add the user to the dialout
// group"). Empty when the port's rights are not the reason, or when the
// system has no such advice.
QString portAccessAdvice(const QString& portName);
