#pragma once

// The three lights of a controller: all off, red (the last transaction
// failed or the port is closed), yellow (connecting), green (the last
// transaction succeeded).
enum class StatusLight { Off = 0, Failed = 1, Connecting = 2, Ok = 3 };
