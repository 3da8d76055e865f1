// What the search lists for one address, from the reply on the line: the
// line's wording, the serial number text, which lines can be added, and that
// an address whose reply fails the check (or a closed port) lists nothing.
#include "common/frames.h"
#include "common/scripted_backend.h"
#include "core/device/address_scan.h"

#include <QtTest>

// Feeds one scripted reply per case and checks the line that scanAddress lists for it, and the
// single request it writes.
class TestAddressScan : public QObject {
    Q_OBJECT

    ScriptedBackend* m_backend = nullptr;
    std::unique_ptr<ModbusLink> m_link;

private slots:
    // Each test gets a new scripted link, so the written log starts empty.
    void init() { m_link = openScriptedLink(m_backend); }

    void linesFromReplies_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("reply"); // CRC appended unless "raw:"
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("addable");
        // The last two bytes carry the serial number: 00 7B is 123, shown padded to four digits as
        // 0123. A listed model makes the address addable.
        QTest::newRow("QVT1TRZb, serial 123") << 5 << "05 11 06 10 FE FF 00 00 00 00 7B"
                                              << "QVT1TRZb at address:5, SN:TRZx0123" << 5;
        // FF FF gives 65535; five digits are kept whole.
        QTest::newRow("QVT1TRZc2, serial 65535") << 7 << "07 11 06 11 FE 00 00 00 00 FF FF"
                                                 << "QVT1TRZc2 at address:7, SN:TRZx65535" << 7;
        QTest::newRow("serial 5 is padded") << 247 << "F7 11 06 10 FE 00 00 00 00 00 05"
                                            << "QVT1TRZb at address:247, SN:TRZx0005" << 247;
        QTest::newRow("serial 12345 is not cut") << 1 << "01 11 06 11 FE 00 00 00 00 30 39"
                                                 << "QVT1TRZc2 at address:1, SN:TRZx12345" << 1;
        // A valid frame with an unknown model code is still listed, but it gets addable address 0.
        QTest::newRow("another model code") << 9 << "09 11 06 2A FE 00 00 00 00 00 09"
                                            << "Unknown device at address:9" << 0;
        QTest::newRow("known code, other marker") << 9 << "09 11 06 10 FD 00 00 00 00 00 09"
                                                  << "Unknown device at address:9" << 0;
        // 0x91 is function 0x11 with the Modbus exception bit set, so the reply is listed as a
        // receive error.
        QTest::newRow("exception reply") << 11 << "0B 91 04"
                                         << "Receive Error at address:11" << 0;
        QTest::newRow("short identification") << 11 << "0B 11 04 10 FE"
                                              << "Receive Error at address:11" << 0;
        // Silence, a bad CRC and a reply from another slave all fail the check, so the address
        // lists no line.
        QTest::newRow("silence") << 12 << "raw:"
                                 << "" << 0;
        QTest::newRow("bad CRC") << 12 << "raw:0C 11 06 10 FE FF 00 00 00 00 7B 00 00"
                                 << "" << 0;
        QTest::newRow("another slave answers") << 12 << "0D 11 06 10 FE FF 00 00 00 00 7B"
                                               << "" << 0;
    }
    void linesFromReplies() {
        QFETCH(int, address);
        QFETCH(QString, reply);
        QFETCH(QString, line);
        QFETCH(int, addable);
        // Replies are given without a CRC and get one appended; a "raw:" reply is sent exactly as
        // written.
        m_backend->queueReply(reply.startsWith("raw:") ? hexBytes(qPrintable(reply.mid(4)))
                                                       : withCrc(hexBytes(qPrintable(reply))));
        const AddressScanResult found = scanAddress(*m_link, uint8_t(address));
        QCOMPARE(found.line, line);
        QCOMPARE(found.listed(), !line.isEmpty());
        QCOMPARE(int(found.addableAddress), addable);
        // One identification request to the address.
        QCOMPARE(m_backend->written.size(), size_t(1));
        // The request is the address followed by function 0x11, with its CRC.
        QCOMPARE(hexText(m_backend->written[0]), hexText(withCrc({uint8_t(address), 0x11})));
    }

    // A closed port gives the NotConnected outcome without writing anything.
    void closedPortListsNothingAndSendsNothing() {
        m_link->close();
        const AddressScanResult found = scanAddress(*m_link, 5);
        QVERIFY(!found.listed());
        QCOMPARE(found.addableAddress, uint8_t(0));
        QCOMPARE(found.identification.outcome, IdentifyResult::NotConnected);
        QVERIFY(m_backend->written.empty());
    }
};

QTEST_APPLESS_MAIN(TestAddressScan)
#include "test_address_scan.moc"
