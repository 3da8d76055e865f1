// One readings transaction (four input registers: an 8-byte request, a
// 13-byte reply) on a line paced at 19200 baud, three ways in one run: this
// program's link with its reply ended at the frame's length, the same link
// with the 20 ms silence rule, and a libmodbus client. Each runs against
// kestravo-sim with --pace 19200 (a process of its own): the link against a
// simulator speaking the controllers' CRC order, libmodbus against one with
// --standard-crc, which libmodbus needs; both simulators pace alike. The
// methods take turns in rounds, so a change in the machine's load falls on
// all of them.
//
//   bench_transaction [ROUNDS]      (default 20 rounds of 25 transactions each)
//
// A transaction is timed from the start of one to the start of the next in a
// back-to-back loop, so the silence the link keeps before each request is
// counted. libmodbus keeps none of its own, so it is also timed with the
// 3.5-character silence kept before each request, as the link keeps it: that
// is the figure the link is measured against. The wire floor is what the wire
// needs: 21 bytes of 11 bits at 19200 baud plus the 3.5-character silence
// (1.75 ms at 19200).
#include "common/sim_process.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"

#include <QCoreApplication>

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Baud = 19200;
constexpr int RequestBytes = 8;
constexpr int ReplyBytes = 13;
constexpr double TargetToLibmodbus = 1.1;
constexpr double TargetToWireFloor = 1.2;

struct Method {
    const char* name;
    // One transaction; false when it failed.
    std::function<bool()> transaction;
    std::vector<double> ms;
    int failures = 0;
    int endedAtLength = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

bool linkTransaction(ModbusLink& link, Method& method) {
    link.startFrame(1);
    link.addByte(4);
    link.addWord(0);
    link.addWord(4);
    link.addCrc();
    const bool ok =
        link.sendFrame() && link.receiveReply() == ReplyCheck::Ok && link.rxLength == ReplyBytes;
    if (link.lastReadEnd() == ReadEnd::WholeFrame)
        ++method.endedAtLength;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    constexpr int PerRound = 25;
    const QString simProgram = QStringLiteral(KESTRAVO_SIM_PROGRAM);
    const QStringList paced{QStringLiteral("--pace"), QString::number(Baud),
                            QStringLiteral("--controller"), QStringLiteral("1")};

    SimProcess controllersOrder;
    SimProcess standardOrder;
    if (!controllersOrder.start(simProgram, paced) ||
        !standardOrder.start(simProgram, paced + QStringList{QStringLiteral("--standard-crc")})) {
        std::fprintf(stderr, "bench_transaction: kestravo-sim did not start\n");
        return 1;
    }

    ModbusLink link;
    link.setBaudIndex(BaudRates::indexFromText(QString::number(Baud)));
    link.setPortName(controllersOrder.portPath());
    link.open();

    const QByteArray modbusPort = standardOrder.portPath().toLocal8Bit();
    modbus_t* modbus = modbus_new_rtu(modbusPort.constData(), Baud, 'N', 8, 2);
    if (!modbus || modbus_set_slave(modbus, 1) != 0 || modbus_connect(modbus) != 0) {
        std::fprintf(stderr, "bench_transaction: libmodbus cannot open %s\n",
                     modbusPort.constData());
        return 1;
    }
    modbus_set_response_timeout(modbus, 0, 500000);
    const auto silence = std::chrono::microseconds(SerialPort::interFrameSilenceUs(Baud));
    Clock::time_point modbusReplyEnd = Clock::now();
    const auto modbusRead = [&] {
        uint16_t registers[4];
        const bool ok = modbus_read_input_registers(modbus, 0, 4, registers) == 4;
        modbusReplyEnd = Clock::now();
        return ok;
    };

    std::vector<Method> methods;
    methods.push_back({"this link, ended at the frame's length", {}, {}});
    methods.push_back({"this link, 20 ms silence rule", {}, {}});
    methods.push_back({"libmodbus, as it comes (no silence kept)", {}, {}});
    methods.push_back({"libmodbus, keeping the 3.5-character silence", {}, {}});
    methods[0].transaction = [&] {
        link.setReplyFraming(ReplyFraming::ByLength);
        return linkTransaction(link, methods[0]);
    };
    methods[1].transaction = [&] {
        link.setReplyFraming(ReplyFraming::BySilence);
        return linkTransaction(link, methods[1]);
    };
    methods[2].transaction = modbusRead;
    methods[3].transaction = [&] {
        std::this_thread::sleep_until(modbusReplyEnd + silence);
        return modbusRead();
    };

    for (int round = 0; round < rounds; ++round) {
        for (Method& method : methods) {
            // The first transaction of a turn follows another method's: it
            // is run but not counted.
            Clock::time_point start = Clock::now();
            for (int i = 0; i <= PerRound; ++i) {
                if (!method.transaction())
                    ++method.failures;
                const Clock::time_point next = Clock::now();
                if (i > 0)
                    method.ms.push_back(
                        std::chrono::duration<double, std::milli>(next - start).count());
                start = next;
            }
        }
    }
    modbus_close(modbus);
    modbus_free(modbus);

    const double wireMs = (RequestBytes + ReplyBytes) * 11.0 * 1000.0 / Baud;
    const double silenceMs = double(silence.count()) / 1000.0;
    const double floorMs = wireMs + silenceMs;
    std::printf("readings transaction (%d-byte request, %d-byte reply) on one line paced at %d "
                "baud, %d x %d per method\n",
                RequestBytes, ReplyBytes, Baud, rounds, PerRound);
    std::printf("wire floor: %d bytes x 11 bits / %d baud = %.3f ms + 3.5 characters %.3f ms = "
                "%.3f ms\n",
                RequestBytes + ReplyBytes, Baud, wireMs, silenceMs, floorMs);
    int failures = 0;
    for (const Method& m : methods) {
        std::printf("  %-46s median %7.3f ms  p90 %7.3f  min %7.3f  max %7.3f  (%d failed", m.name,
                    median(m.ms), percentile(m.ms, 90), *std::min_element(m.ms.begin(), m.ms.end()),
                    *std::max_element(m.ms.begin(), m.ms.end()), m.failures);
        if (&m == &methods[0] || &m == &methods[1])
            std::printf(", %d of %d ended at the length", m.endedAtLength, rounds * (PerRound + 1));
        std::printf(")\n");
        failures += m.failures;
    }
    const double fast = median(methods[0].ms);
    const double modbusKeepingSilence = median(methods[3].ms);
    std::printf("fast end / libmodbus keeping the silence: %.3f (target: at most %.1f)\n",
                fast / modbusKeepingSilence, TargetToLibmodbus);
    std::printf("fast end / libmodbus as it comes:         %.3f\n", fast / median(methods[2].ms));
    std::printf("fast end / wire floor:                    %.3f (target: at most %.1f)\n",
                fast / floorMs, TargetToWireFloor);
    std::printf("silence rule / fast end:                  %.3f\n", median(methods[1].ms) / fast);
    return failures == 0 ? 0 : 1;
}
