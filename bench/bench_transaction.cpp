// Times a readings transaction (request, reply, check) over a pseudo-terminal
// with a peer that answers at once. The floor is the 20 ms of silence that
// ends every reply; a pseudo-terminal has no wire time.
#include "common/frames.h"
#include "common/pty_responder.h"
#include "link/baud_rates.h"
#include "link/modbus_link.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, atoi(argv[1])) : 200;

    const Bytes reply = withCrc(hexBytes("01 04 08 03 E8 00 00 42 C8 00 00"));
    PtyResponder peer([&](const Bytes&) { return PtyAnswer{reply}; });
    ModbusLink link;
    link.setBaudIndex(BaudRates::indexFromText("19200"));
    link.setPortName(peer.portPath());
    link.open();

    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        link.startFrame(1);
        link.addByte(4);
        link.addWord(0);
        link.addWord(4);
        link.addCrc();
        if (!link.sendFrame() || link.receiveReply() != ReplyCheck::Ok)
            ++failures;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double floor = 20.0;
    std::printf("readings transaction over a pseudo-terminal, %d runs (%d failed)\n", runs,
                failures);
    std::printf("median %.3f ms  floor %.3f ms (20 ms silence, no wire time)  overhead %.3f ms  "
                "(target <= 1.0 ms)\n",
                median, floor, median - floor);
    std::printf("min %.3f ms  p90 %.3f ms  max %.3f ms\n", ms.front(), ms[ms.size() * 9 / 10],
                ms.back());
    return failures == 0 ? 0 : 1;
}
