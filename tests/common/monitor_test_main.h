#pragma once

#include "ui/main/application.h"

#include <QtTest>

// The general error handler shows its box once the failing handler has
// returned and the event loop runs: delivers the boxes queued so far, so that
// a test can check that none was.
inline void deliverQueuedErrorBoxes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// A main() for window tests: the program's own application object, so an
// error that escapes a handler reaches the general error handler exactly as
// it does in the running program.
#define KESTRAVO_MONITOR_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char** argv) {                                                              \
        MonitorApplication app(argc, argv);                                                        \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
