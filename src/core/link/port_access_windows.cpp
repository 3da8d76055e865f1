// Windows grants every user its serial ports: a refused port is one another
// program holds, and there is nothing to join.
#include "core/link/port_access.h"

QString portAccessAdvice(const QString&) {
    return {};
}
