/*
 * Turns the simulator's arguments into SimOptions, applies them to a SimulatedLine, and parses the
 * fault and clear commands read on standard input. parseSimArguments walks the arguments once,
 * collecting controllers and setting fault texts aside. After the loop it adds the default
 * controller, rejects duplicate addresses, then checks each fault against the controllers and
 * merges it in. parseFault serves both --fault and the runtime fault command. Every parser reports
 * failure as an empty optional with the reason in *error.
 */
#include "sim/sim_options.h"

#include "sim/pseudo_terminal.h"

#include <set>

namespace {
// Decimal only, with low and high inclusive. Text that is not a whole int, such as "12x" or
// "0x10", gives nothing.
std::optional<int> number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Takes 1 to 247, the Modbus slave addresses; on failure *error quotes the text.
std::optional<uint8_t> address(const QString& text, QString* error) {
    const auto a = number(text, 1, 247);
    if (!a)
        *error = QStringLiteral("bad address '%1' (1 to 247)").arg(text);
    return a ? std::optional<uint8_t>(uint8_t(*a)) : std::nullopt;
}

// Accepts both "--name=value" and "--name value". In the second form i moves onto the value, so
// the caller's loop skips past it. For example, "--pace=19200" gives "19200" with i unchanged.
std::optional<QString> value(const QStringList& arguments, int& i, const QString& name,
                             QString* error) {
    const QString& arg = arguments[i];
    if (arg.startsWith(name + '='))
        return arg.mid(name.size() + 1);
    if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("%1 needs a value").arg(name);
        return std::nullopt;
    }
    return arguments[++i];
}

// Matches the bare name or the name followed by "=", so a longer option sharing the prefix, such
// as "--links", is not taken for it.
bool isOption(const QString& arg, const QString& name) {
    return arg == name || arg.startsWith(name + '=');
}
} // namespace

// For example, "5:c2:TRZx0123" gives address 5, model code 17 and serial 123. "5" alone gives
// address 5, the struct's default model and serial 1005.
std::optional<ControllerOption> parseControllerOption(const QString& text, QString* error) {
    const QStringList parts = text.split(':');
    // More than two colons is an error. An empty text splits into one empty part and fails as a
    // bad address.
    if (parts.size() > 3) {
        *error = QStringLiteral("bad controller '%1' (ADDR[:MODEL[:SERIAL]])").arg(text);
        return std::nullopt;
    }
    ControllerOption entry;
    const auto a = address(parts[0], error);
    if (!a)
        return std::nullopt;
    entry.address = *a;
    // The default serial is 1000 plus the address; a SERIAL part replaces it below.
    entry.serialNumber = uint16_t(1000 + entry.address);
    // An empty model part, as in "5::77", keeps the default model but still lets a serial follow.
    if (parts.size() > 1 && !parts[1].isEmpty()) {
        const QString model = parts[1].toLower();
        if (model == QLatin1String("b")) {
            entry.modelCode = 16;
        } else if (model == QLatin1String("c2")) {
            entry.modelCode = 17;
        } else if (const auto code = number(model, 0, 255)) {
            entry.modelCode = uint8_t(*code);
        } else {
            *error = QStringLiteral("bad model '%1' (b, c2 or a code 0 to 255)").arg(parts[1]);
            return std::nullopt;
        }
    }
    if (parts.size() > 2) {
        QString serial = parts[2];
        if (serial.startsWith(QLatin1String("TRZx"), Qt::CaseInsensitive))
            serial = serial.mid(4);
        const auto s = number(serial, 0, 65535);
        if (!s) {
            *error = QStringLiteral("bad serial number '%1' (0 to 65535)").arg(parts[2]);
            return std::nullopt;
        }
        entry.serialNumber = uint16_t(*s);
    }
    return entry;
}

// Sets flags on the fault passed in without clearing it first, so a second call on the same fault
// adds kinds; it returns the address. For example, "3:silent,delay=200" sets silent and a 200 ms
// delay for address 3. The first bad kind stops parsing, and kinds before it may already be set.
std::optional<uint8_t> parseFault(const QString& text, ControllerFault& fault, QString* error) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        *error = QStringLiteral("bad fault '%1' (ADDR:KIND)").arg(text);
        return std::nullopt;
    }
    const auto a = address(text.left(colon), error);
    if (!a)
        return std::nullopt;
    for (const QString& kind : text.mid(colon + 1).split(',')) {
        // The number follows the prefix and must be 0 to 60000 ms; "delay=abc" fails with the
        // whole kind quoted.
        const auto milliseconds = [&](const QString& prefix) -> std::optional<int> {
            const auto ms = number(kind.mid(prefix.size()), 0, 60000);
            if (!ms)
                *error = QStringLiteral("bad time in '%1' (0 to 60000 ms)").arg(kind);
            return ms;
        };
        if (kind == QLatin1String("silent")) {
            fault.silent = true;
        } else if (kind == QLatin1String("bad-crc")) {
            fault.badCrc = true;
        } else if (kind == QLatin1String("standard-crc")) {
            fault.standardCrc = true;
        } else if (kind == QLatin1String("exception")) {
            fault.exception = true;
        } else if (kind == QLatin1String("garbage")) {
            fault.garbage = true;
        } else if (kind == QLatin1String("wrong-address")) {
            fault.wrongAddress = true;
        } else if (kind.startsWith(QLatin1String("delay="))) {
            const auto ms = milliseconds(QStringLiteral("delay="));
            if (!ms)
                return std::nullopt;
            fault.delayMs = *ms;
        } else if (kind.startsWith(QLatin1String("split="))) {
            const auto ms = milliseconds(QStringLiteral("split="));
            if (!ms)
                return std::nullopt;
            fault.splitMs = *ms;
        } else {
            *error = QStringLiteral("unknown fault '%1'").arg(kind);
            return std::nullopt;
        }
    }
    return a;
}

// Every argument is parsed even with --help, so an unknown argument still fails. Only the checks
// after the loop are skipped for help.
std::optional<SimOptions> parseSimArguments(const QStringList& arguments, QString* error) {
    SimOptions options;
    // Fault texts wait until all controllers are known, so a --fault may come before the
    // --controller it names.
    std::vector<QString> faults;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--standard-crc")) {
            options.standardCrc = true;
        } else if (isOption(arg, QStringLiteral("--controller"))) {
            const auto text = value(arguments, i, QStringLiteral("--controller"), error);
            if (!text)
                return std::nullopt;
            const auto entry = parseControllerOption(*text, error);
            if (!entry)
                return std::nullopt;
            options.controllers.push_back(*entry);
        } else if (isOption(arg, QStringLiteral("--fault"))) {
            const auto text = value(arguments, i, QStringLiteral("--fault"), error);
            if (!text)
                return std::nullopt;
            faults.push_back(*text);
        } else if (isOption(arg, QStringLiteral("--pace"))) {
            const auto text = value(arguments, i, QStringLiteral("--pace"), error);
            if (!text)
                return std::nullopt;
            const auto baud = number(*text, 50, 4000000);
            if (!baud) {
                *error = QStringLiteral("bad baud rate '%1'").arg(*text);
                return std::nullopt;
            }
            options.paceBaud = *baud;
        } else if (isOption(arg, QStringLiteral("--baud"))) {
            const auto text = value(arguments, i, QStringLiteral("--baud"), error);
            if (!text)
                return std::nullopt;
            const auto baud = number(*text, 50, 4000000);
            if (!baud || !PseudoTerminal::isStandardSpeed(*baud)) {
                *error = QStringLiteral("bad line speed '%1' (a standard speed: 9600, 19200, "
                                        "38400, ...)")
                             .arg(*text);
                return std::nullopt;
            }
            options.lineBaud = *baud;
        } else if (isOption(arg, QStringLiteral("--link"))) {
            const auto text = value(arguments, i, QStringLiteral("--link"), error);
            if (!text)
                return std::nullopt;
            options.linkPath = *text;
        } else {
            *error = QStringLiteral("unknown argument '%1'").arg(arg);
            return std::nullopt;
        }
    }
    if (options.help)
        return options;
    // With no --controller, the line gets one controller at address 1, model code 16, serial 1001.
    if (options.controllers.empty())
        options.controllers.push_back(ControllerOption{1, 16, 1001});
    // seen collects each controller address, so a repeated address fails. It is used again below
    // to check fault addresses.
    std::set<uint8_t> seen;
    for (const auto& c : options.controllers) {
        if (!seen.insert(c.address).second) {
            *error = QStringLiteral("address %1 is given twice").arg(c.address);
            return std::nullopt;
        }
    }
    for (const QString& text : faults) {
        ControllerFault parsed;
        QString ignored;
        // The first pass into a scratch fault checks the text and yields its address. The second
        // pass reads the same text, so it cannot fail. Writing into options.faults[*a] merges the
        // kinds, so "--fault 3:silent --fault 3:delay=200" gives both.
        const auto a = parseFault(text, parsed, error);
        if (!a)
            return std::nullopt;
        if (!seen.count(*a)) {
            *error = QStringLiteral("fault for address %1, which has no controller").arg(*a);
            return std::nullopt;
        }
        parseFault(text, options.faults[*a], &ignored);
    }
    return options;
}

QString applyLineCommand(SimulatedLine& line, const QString& command) {
    // simplified() collapses runs of whitespace, so "  fault   3:silent " splits into two words. A
    // blank line gives an empty answer.
    const QStringList words = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString error;
    if (words.size() == 2 && words[0] == QLatin1String("fault")) {
        // Starts from a fresh fault, so the command replaces every earlier kind for that address,
        // unlike repeated --fault options, which add up.
        ControllerFault fault;
        const auto a = parseFault(words[1], fault, &error);
        // A parse error keeps parseFault's message; a valid address without a controller gets a
        // message of its own.
        if (a && !line.controller(*a))
            error = QStringLiteral("no controller at address %1").arg(*a);
        if (!a || !error.isEmpty())
            return QStringLiteral("error: ") + error;
        line.setFault(*a, fault);
        // Echoes the kinds as typed: "fault 3:silent,delay=200" answers "ok: address 3 now
        // silent,delay=200".
        return QStringLiteral("ok: address %1 now %2")
            .arg(*a)
            .arg(words[1].mid(words[1].indexOf(':') + 1));
    }
    if (words.size() == 2 && words[0] == QLatin1String("clear")) {
        const auto a = address(words[1], &error);
        if (!a)
            return QStringLiteral("error: ") + error;
        line.setFault(*a, ControllerFault{});
        return QStringLiteral("ok: address %1 behaves").arg(*a);
    }
    // Any other text gets this usage reminder, including a known keyword with the wrong number of
    // words.
    return QStringLiteral("error: unknown command '%1' (fault ADDR:KIND[,KIND...] or clear ADDR)")
        .arg(command.trimmed());
}

// Controllers go in before faults; parseSimArguments has already checked each fault address
// against the controllers.
void populateLine(SimulatedLine& line, const SimOptions& options) {
    for (const auto& c : options.controllers)
        line.addController(c.address, c.modelCode, c.serialNumber);
    for (const auto& [address, fault] : options.faults)
        line.setFault(address, fault);
}

// main prints this text on standard output for -h or --help and then exits with 0.
QString simHelpText() {
    return QStringLiteral(R"(Usage: kestravo-sim [OPTIONS]

Simulates gas flow and pressure controllers on one Modbus RTU line, served on
a pseudo-terminal. Point KESTRAVO Monitor, kestravo-cli or any Modbus master
at the port it prints. The first line on standard output is
    ready PATH
with PATH the pseudo-terminal to open. The simulator runs until SIGINT
(Ctrl+C) or SIGTERM, then removes its link and exits with 0.

Options:
  --controller ADDR[:MODEL[:SERIAL]]
        Adds a controller at Modbus address ADDR (1 to 247). Repeat for more.
        MODEL: b (QVT1TRZb, code 16, the default), c2 (QVT1TRZc2, code 17),
        or a number 0 to 255 for a device of another kind ("Unknown device").
        SERIAL: 0 to 65535 (TRZx0123 is also accepted); default 1000 + ADDR.
        Without any --controller there is one QVT1TRZb at address 1.
  --fault ADDR:KIND[,KIND...]
        Makes the controller at ADDR misbehave; repeat to combine kinds:
          silent         never answers
          bad-crc        answers with a wrong CRC
          standard-crc   answers with the CRC low byte first
          exception      refuses every request with Modbus exception 4
          garbage        answers a few random bytes
          wrong-address  answers in the name of the next address
          delay=MS       answers after MS milliseconds (dropped if the master
                         sends again first)
          split=MS       answers in two halves with MS milliseconds between
                         (the second dropped if the master sends first)
  --standard-crc
        Speaks the Modbus standard's CRC order (low byte first) for requests
        and replies, so that ordinary Modbus tools can talk to it. Without it
        the line speaks the controllers' order, high byte first.
  --pace BAUD
        Takes the wire's time at BAUD (8N2, 11 bits a byte) both ways: a
        reply starts when the request would have finished arriving, and each
        reply byte arrives one byte time after the one before. Without it
        replies leave at once.
  --baud BAUD
        The controllers listen at BAUD only (a standard speed such as 9600 or
        19200): a request sent while the port runs at another speed gets no
        answer, as on a real line. Without it every speed is understood.
  --link PATH
        Also makes a symbolic link PATH to the pseudo-terminal (a stale link
        there is replaced; another kind of file is refused).
  -h, --help
        Shows this text.

The controllers: 90 holding registers (the configuration block; registers 83
to 89 hold fixed values), 4 input registers (measured value, totalizer as a
float in registers 1-2, external input). Functions 3, 4, 16, 17 (report
slave ID), 66 (1 RUN, 0 STOP) and 67 (totalizer: 0 state, 1 pause, 2 run,
3 back to zero); anything else gets exception 1. Each starts stopped, range
"10 NmL/min", setpoint 50 %, totalizer enabled. At RUN the measured value
follows the setpoint at the rise time's rate (minimum 20 V/s, then 1, 0.5,
0.33 V/s) with a little noise; STOP sets it to 0. NORMAL mode follows the
setpoint, SLAVE the external input (a slow 120 s wave around 50 %), PROGRAM
the block's sequence steps from RUN on. The totalizer integrates the flow in
mL or L (flow ranges only).

Examples:
  kestravo-sim --controller 1:b --controller 2:c2:123 --link /tmp/kestravo-line
  kestravo-sim --controller 5 --fault 5:delay=600 --pace 19200
  kestravo-sim --controller 1 --controller 2 --baud 19200
  kestravo-sim --standard-crc --controller 1 &
  mbpoll -m rtu -a 1 -b 19200 -P none -s 2 -t 3 -r 1 -c 4 -1 /dev/pts/N

While it runs, the simulator reads commands on its standard input, one a
line, and answers each on standard output with "ok: ..." or "error: ...":
  fault ADDR:KIND[,KIND...]   the controller at ADDR misbehaves in exactly
                              these ways (the kinds of --fault) from now on
  clear ADDR                  the controller at ADDR behaves again

Exit status: 0 after SIGINT or SIGTERM, 1 when the pseudo-terminal or the
link cannot be made, 2 on a usage error.
)");
}
