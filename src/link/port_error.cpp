/*
 * Builds PortError's message from the code's text plus the system error number. For example, code
 * 3 with system error 5 gives "ReadFile function failed (win error code: 5)". codeText also serves
 * callers that want the text alone.
 */
#include "link/port_error.h"

namespace {
std::string composeMessage(int code, int systemError) {
    return QStringLiteral("%1 (win error code: %2)")
        .arg(PortError::codeText(code))
        .arg(systemError)
        .toStdString();
}
} // namespace

PortError::PortError(int code, int systemError)
    : std::runtime_error(composeMessage(code, systemError)), m_code(code),
      m_systemError(systemError) {}

QString PortError::codeText(int code) {
    switch (code) {
    case OpenFailed:
        return QStringLiteral("Unable to open com port");
    case WriteFailed:
        return QStringLiteral("WriteFile function failed");
    case ReadFailed:
        return QStringLiteral("ReadFile function failed");
    case ClearFailed:
        return QStringLiteral("PurgeComm function failed");
    case SetStateFailed:
        return QStringLiteral("SetCommState function failed");
    case SetTimeoutsFailed:
        return QStringLiteral("SetCommTimeouts failed");
    case SetupFailed:
        return QStringLiteral("SetupComm function failed");
    case RegistryError:
        return QStringLiteral("Registry error");
    default:
        // Codes without their own text, such as 4, are shown by number.
        return QStringLiteral("Com port error %1").arg(code);
    }
}
