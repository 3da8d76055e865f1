#pragma once

// The program's entry point: the application object, the command line, the
// windows created once in their order, the event loop. Returns the exit code.
int runMonitor(int argc, char** argv);
