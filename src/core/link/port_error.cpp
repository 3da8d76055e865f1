/*
 * Turns a port failure into an exception whose what() text is fixed at construction from the
 * code's phrase, the system error number and any reason, while the three parts stay readable
 * separately.
 */
#include "core/link/port_error.h"

namespace {
// Composed first because the runtime_error base takes its text before the members are set.
std::string composeMessage(int code, int systemError, const QString& reason) {
    QString message =
        QStringLiteral("%1 (win error code: %2)").arg(PortError::codeText(code)).arg(systemError);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message.toStdString();
}
} // namespace

PortError::PortError(int code, int systemError, const QString& reason)
    : std::runtime_error(composeMessage(code, systemError, reason)), m_code(code),
      m_systemError(systemError), m_reason(reason) {}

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
    // An unlisted code such as 4 reads "Com port error 4".
    default:
        return QStringLiteral("Com port error %1").arg(code);
    }
}
