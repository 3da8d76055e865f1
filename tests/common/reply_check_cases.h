#pragma once

#include "common/frames.h"
#include "core/link/modbus_link.h"

#include <QtTest>

// The link's reply-check cases: a request (without its CRC), the reply the
// line brings and what the check makes of it, and whether the reply is a
// whole frame of the length the request implies with its CRC checking there
// (the replies that end a read early with the length framing; the others
// end at the silence after them). Shared by the byte-exact tests and the
// tests over a pseudo-terminal, so both framings are held to the same results.
inline void addReplyCheckCases() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("wholeFrame");
    const auto ok = [](const char* f) { return hexText(withCrc(hexBytes(f))); };
    const auto row = [](const char* name, const char* request, const QString& reply,
                        ReplyCheck code, bool whole) {
        QTest::newRow(name) << request << reply << int(code) << whole;
    };
    row("good reply", "01 04 00 00 00 01", ok("01 04 02 12 34"), ReplyCheck::Ok, true);
    row("identification", "05 11", ok("05 11 08 10 FD FF 00 00 00 04 D2"), ReplyCheck::Ok, true);
    row("write", "01 10 00 00 00 01 02 01 F4", ok("01 10 00 00 00 01"), ReplyCheck::Ok, true);
    row("run/stop", "01 42 01", ok("01 42 01"), ReplyCheck::Ok, true);
    // Position 2 promises one more byte than comes: only the silence ends it.
    row("address 247", "F7 11", ok("F7 11 01"), ReplyCheck::Ok, false);
    row("address 248", "01 11", ok("F8 11 01"), ReplyCheck::BadAddress, false);
    row("address 0", "01 11", ok("00 11 01"), ReplyCheck::BadAddress, false);
    row("two bytes", "01 04 00 00 00 01", "01 04", ReplyCheck::BadFrame, false);
    row("standard crc order", "01 04 00 00 00 01",
        hexText(withStandardCrc(hexBytes("01 04 02 12 34"))), ReplyCheck::BadFrame, false);
    row("exception reply is accepted", "01 04 00 00 00 01", ok("01 84 02"), ReplyCheck::Ok, true);
    row("corrupted byte", "01 04 00 00 00 01", "01 04 02 12 35 00 00", ReplyCheck::BadFrame, false);
    // A good frame from another slave ends the read as early; the check does
    // not compare addresses.
    row("another slave", "01 04 00 00 00 01", ok("02 04 02 12 34"), ReplyCheck::Ok, true);
}

// Builds the request (with its CRC) in the link's transmit buffer.
inline void buildRequest(ModbusLink& link, const QString& hex) {
    const Bytes bytes = hexBytes(qPrintable(hex));
    link.startFrame(bytes.at(0));
    for (size_t i = 1; i < bytes.size(); ++i)
        link.addByte(bytes[i]);
    link.addCrc();
}
