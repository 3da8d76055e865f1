/*
 * Entry point: passes the command line to runMonitor and returns its result.
 */
#include "ui/main/startup.h"

int main(int argc, char** argv) {
    return runMonitor(argc, argv);
}
