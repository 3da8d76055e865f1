#pragma once

#include "core/session/controller_session.h"

// Puts a session into a state its transactions would bring about, for the
// tests of what a view shows of it: readings as a poll read them, the run
// state as an identification reported it, a connection as the connect
// procedure made it.
struct SessionProbe {
    static ControllerReadings& readings(ControllerSession& s) { return s.m_readings; }
    static void setReadingsValid(ControllerSession& s, bool valid) { s.m_readingsValid = valid; }
    static void setRunning(ControllerSession& s, bool running) { s.m_running = running; }
    static void setTargetConnected(ControllerSession& s, bool connected) {
        s.m_state = connected ? ConnectionState::Connected : ConnectionState::Disconnected;
    }
    // The block, to change one field of it as an edit would.
    static ControllerConfig& config(ControllerSession& s) { return s.m_config; }
};
