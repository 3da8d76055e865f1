/*
 * Implements a command-line Modbus master. `run` parses the arguments into Options and checks the
 * port and baud rate. `prepare` turns the command words into a closure whose arguments are all
 * checked before the port is opened. `run` then opens a ModbusLink and calls that closure with an
 * Output. Three exceptions cut the work short, and `run` maps each to an exit status: UsageError
 * for a bad command line, OutputLost when standard output refuses a line, and PortError for port
 * trouble. Otherwise Output's `failed` and `portLost` flags pick the status. `stopRequested`,
 * which this file only reads, ends a scan, a poll or a poll's pause at the next check.
 */
#include "cli/cli_app.h"

#include "cli/json_line.h"
#include "core/device/address_scan.h"
#include "core/device/controller_config.h"
#include "core/device/display_texts.h"
#include "core/device/reference_tables.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/support/clock.h"

#include <QDateTime>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace Cli {

// Read between the addresses of a scan, between the readings of a poll round and every 20 ms of a
// pause. A transaction already on the line finishes before the flag is seen.
std::atomic<bool> stopRequested{false};

namespace {

// Raised only through usage(). `run` catches it in both of its phases and reports it with exit
// status UsageOrPortError.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Being [[noreturn]] lets parseChange and prepare end on a call to usage() without a return
// statement after it, and lets `prepare` leave `sub` unset on its refusing branch.
[[noreturn]] void usage(const QString& reason) {
    throw UsageError(reason.toStdString());
}

// Standard output did not take a line (a full disk, a closed pipe): what the
// command printed is lost, so it ends there.
class OutputLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the text and flushes it, so a failure shows at once.
void print(FILE* out, const QString& text) {
    // The text goes out as UTF-8. A short write or a failed flush turns the current errno into the
    // message of OutputLost, so the caller's work stops at the first lost line.
    const QByteArray bytes = text.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size()) ||
        std::fflush(out) != 0)
        throw OutputLost(std::generic_category().message(errno));
}

// The defaults here are the values a command sees when its option is absent. The baud text starts
// as the one for BaudRates::StartIndex and is checked later by run.
struct Options {
    QString port;
    QString baud = BaudRates::text(BaudRates::StartIndex);
    bool json = false;
    bool help = false;
    bool version = false;
    bool silenceFraming = false;
    double interval = 1.5;
    long count = 0;    // 0: until interrupted
    int timeoutMs = 0; // 0: the program's own (500 ms, scan 100 ms)
    QStringList words; // the command and its arguments
};

// Parses base 10 only, so "0x10" or "1.5" is refused. Both bounds are inclusive. Example:
// integer("300", 1, 247, "address") ends in the usage error "bad address '300' (1 to 247)".
long integer(const QString& text, long low, long high, const QString& what) {
    bool ok = false;
    const long value = text.toLong(&ok, 10);
    if (!ok || value < low || value > high)
        usage(QStringLiteral("bad %1 '%2' (%3 to %4)")
                  .arg(what, text, QString::number(low), QString::number(high)));
    return value;
}

// The range is checked before the narrowing cast, so the cast to uint8_t never truncates.
uint8_t address(const QString& text) {
    return uint8_t(integer(text, 1, 247, QStringLiteral("address")));
}

// Options may stand anywhere among the words, as "--opt VALUE" or "--opt=VALUE". Any other word
// starting with "--" is refused. All remaining words, in order, become the command and its
// arguments. A repeated option overwrites the earlier value.
Options parse(const QStringList& arguments) {
    Options o;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // With "=", the value is the text after it. Otherwise the next argument is consumed by
        // advancing i, so the loop does not see it again. That next argument is taken even if it
        // starts with "--". Example: "--port /dev/x" makes i step onto "/dev/x".
        const auto value = [&](const char* name) -> QString {
            const QString option = QString::fromLatin1(name);
            if (arg.startsWith(option + '='))
                return arg.mid(option.size() + 1);
            if (i + 1 >= arguments.size())
                usage(QStringLiteral("%1 needs a value").arg(option));
            return arguments[++i];
        };
        // Matches only the bare option or the option followed by "=", so a word such as "--portx"
        // is not taken for "--port" and ends as an unknown option.
        const auto is = [&](const char* name) {
            const QString option = QString::fromLatin1(name);
            return arg == option || arg.startsWith(option + '=');
        };
        // The flag options are compared exactly, so "--json=1" does not match here. It falls
        // through to the unknown-option branch.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
        } else if (arg == QLatin1String("--version")) {
            o.version = true;
        } else if (arg == QLatin1String("--json")) {
            o.json = true;
        } else if (arg == QLatin1String("--silence-framing")) {
            o.silenceFraming = true;
        } else if (is("--port")) {
            o.port = value("--port");
        } else if (is("--baud")) {
            o.baud = value("--baud");
        } else if (is("--interval")) {
            const QString text = value("--interval");
            bool ok = false;
            o.interval = text.toDouble(&ok);
            // Written so that NaN, which compares false both ways, is refused.
            if (!ok || !(o.interval >= 0 && o.interval <= 86400))
                usage(QStringLiteral("bad interval '%1' (0 to 86400 seconds)").arg(text));
        } else if (is("--timeout")) {
            // The range 10 to 10000 leaves 0 for "not given". Later code reads 0 as: use the
            // link's own time-out, or 100 ms for a scan.
            o.timeoutMs = int(integer(value("--timeout"), 10, 10000, QStringLiteral("timeout")));
        } else if (is("--count")) {
            // The lower bound of 1 refuses an explicit "--count 0". A count of 0 therefore only
            // ever comes from the default, which means "until stopped".
            o.count = integer(value("--count"), 1, 1000000000, QStringLiteral("count"));
        } else if (arg.startsWith(QLatin1String("--"))) {
            usage(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            // Single-dash words other than "-h", such as "-5", also land here. They fail later as
            // a command or an address.
            o.words << arg;
        }
    }
    return o;
}

// Why a request failed, with the controller's exception code when it sent
// an exception reply.
struct Failure {
    QString reason;
    // Filled only by failureOf for an Exception outcome, and by describe through it.
    std::optional<uint8_t> exceptionCode{};
};

// The failure of the request just made on the link; `during` goes in front
// of the reason ("reading: ").
Failure failureOf(const ModbusLink& link, RequestOutcome outcome, const QString& during = {}) {
    // Only an Exception outcome reads the code from the link. This must run right after the failed
    // request, before any other transaction replaces the link's reply. Example: during "writing: "
    // plus the outcome's text makes the reason "writing: no reply".
    if (outcome != RequestOutcome::Exception)
        return {during + requestOutcomeText(outcome)};
    const uint8_t code = exceptionCode(link);
    return {during + exceptionReplyText(code), code};
}

// Where results go: one line each, JSON or text. A line standard output does
// not take throws OutputLost.
struct Output {
    FILE* out;
    FILE* err;
    bool json;
    // `failed` makes run return TransactionFailed. `portLost` takes precedence in run and gives
    // UsageOrPortError, even when everything else succeeded.
    bool failed = false;
    bool portLost = false; // the port vanished during a poll

    // Every stdout line passes through print, so a lost line throws OutputLost out of whichever
    // command is printing.
    void line(const QString& text) const { print(out, text + '\n'); }

    // The caller builds both forms and only one is printed. This keeps each call site to a single
    // line for JSON and text.
    void result(const JsonLine& object, const QString& text) const {
        line(json ? object.text() : text);
    }

    // A failed transaction: the reason on stderr, and the JSON object
    // (address, ok, error and, for an exception reply, exception_code) or
    // nothing on stdout.
    void failure(const QString& command, uint8_t address, const Failure& failure) {
        // The stderr reason is written in both modes. In text mode stdout gets nothing for a
        // failure, so a failed address leaves no result line.
        note(command, address, failure);
        if (json) {
            JsonLine object;
            object.add("address", int(address)).add("ok", false).add("error", failure.reason);
            if (failure.exceptionCode)
                object.add("exception_code", int(*failure.exceptionCode));
            line(object.text());
        }
    }

    // A failed transaction told on stderr only.
    void note(const QString& command, uint8_t address, const Failure& failure) {
        failed = true;
        std::fprintf(err, "kestravo-cli: %s %d: %s\n", qPrintable(command), address,
                     qPrintable(failure.reason));
        std::fflush(err);
    }

    // Prints "5: RUN", or {"address":5,"ok":true} in JSON mode.
    void done(uint8_t address, const QString& text) {
        result(JsonLine().add("address", int(address)).add("ok", true),
               QStringLiteral("%1: %2").arg(address).arg(text));
    }
};

// `%.*f` takes the precision from `decimals`. Example: percentText(25.0, 1) gives "25.0 %".
QString percentText(double value, int decimals) {
    return QString::asprintf("%.*f %%", decimals, value);
}

// ---- scan and identify ------------------------------------------------------

struct Identified {
    QString outcome;
    // The scan skips an address whose line is empty, so this emptiness is what keeps silent
    // addresses off its output.
    QString line;          // the search dialog's wording; empty when nothing usable came
    bool answered = false; // a model or an unknown device
    // Why no identification came (empty when one came): what the reply
    // check found, or what a receive error's reply was.
    Failure failure{};
    // Separates a reply that failed the check (built by describeFailure) from a receive error,
    // which `answered` alone cannot tell apart.
    bool checkFailed = false; // no valid reply
};

// No valid reply. The search dialog lists none of these; the scan lists each
// but silence, since a bad CRC, another slave's address or noise is the
// wiring or set-up fault the operator is looking for.
Identified describeFailure(RequestOutcome failure, const QString& at) {
    // A NoReply outcome gets an empty line, so the scan passes over the address. Every other
    // failed check gets "No valid reply at address:N (reason)". Both set checkFailed and carry the
    // reason as the failure.
    const QString reason = requestOutcomeText(failure);
    if (failure == RequestOutcome::NoReply)
        return {reason, QString(), false, {reason}, true};
    return {reason, "No valid reply at address:" + at + " (" + reason + ")", false, {reason}, true};
}

// The search's own line for every outcome it lists (address_scan.h), right
// after the identification on the link.
Identified describe(const ModbusLink& link, const IdentifyResult& r, uint8_t address) {
    // The search's line is computed for every outcome but used only in the named cases. The
    // default branch builds its own line through describeFailure. ShortReply reads the link's
    // exception code through failureOf, so describe must be called before the next transaction.
    const QString line = scanResultFor(r, address).line;
    switch (r.outcome) {
    case IdentifyResult::ModelQVT1TRZb:
        return {"QVT1TRZb", line, true};
    case IdentifyResult::ModelQVT1TRZc2:
        return {"QVT1TRZc2", line, true};
    case IdentifyResult::UnknownDevice:
        return {"unknown", line, true};
    case IdentifyResult::ShortReply:
        return {"receive error", line, false, failureOf(link, r.failure)};
    default:
        return describeFailure(r.failure, QString::number(address));
    }
}

// What the identification tells beside its line: the model ("QVT1TRZb",
// "QVT1TRZc2", "unknown"), the serial number and why there is none, each
// null where it does not apply.
void addIdentification(JsonLine& json, const Identified& id, const IdentifyResult& r) {
    // Every key is present, either with a value or null, so each scan JSON line has the same keys.
    // exception_code is added only when an exception reply came.
    if (id.answered)
        json.add("model", id.outcome)
            .add("serial", int(r.serialNumber))
            .add("serial_text", serialNumberText(r.serialNumber))
            .addNull("reason");
    else
        json.addNull("model")
            .addNull("serial")
            .addNull("serial_text")
            .add("reason", id.failure.reason);
    if (id.failure.exceptionCode)
        json.add("exception_code", int(*id.failure.exceptionCode));
}

// The result of a scan that listed no address: the range it probed.
void nothingAnswered(const Output& out, int first, int last) {
    // `last` here is the last address probed, so a scan stopped early reports only the range it
    // covered.
    out.result(JsonLine().add("first", first).add("last", last).add("found", 0),
               QStringLiteral("no controller answered at addresses %1..%2").arg(first).arg(last));
}

// Probes each address with the identification and the search's 100 ms
// time-out (or the one given); lists what answered, in address order, with
// the lines the program's search lists.
void scan(ModbusLink& link, Output& out, uint8_t first, uint8_t last, int timeoutMs) {
    // Sets the search time-out, or the given one, on the link. The link keeps it after the scan
    // ends.
    link.setReadTotalTimeoutConstant(timeoutMs ? timeoutMs : SerialPort::SearchReadTotalTimeoutMs);
    // Stays 0 when a stop comes before the first address, and then nothing at all is printed.
    // Example: a stop after address 10 of 1..247 with nothing listed reports "addresses 1..10".
    int probed = 0; // the last address probed (a stop can end the scan early)
    int listed = 0;
    for (int a = first; a <= last && !stopRequested; ++a) {
        probed = a;
        const AddressScanResult found = scanAddress(link, uint8_t(a));
        const Identified id = describe(link, found.identification, uint8_t(a));
        // Only silent addresses come back with an empty line. They are neither printed nor counted
        // in `listed`.
        if (id.line.isEmpty())
            continue;
        ++listed;
        JsonLine json;
        // "addable" is true when the scan result names a nonzero address to add.
        json.add("address", a).add("line", id.line).add("addable", found.addableAddress != 0);
        addIdentification(json, id, found.identification);
        // A failed check repeats its reason under "error" as well. Receive errors keep theirs only
        // under "reason".
        if (id.checkFailed)
            json.add("error", id.failure.reason);
        out.result(json, id.line);
    }
    if (listed == 0 && probed > 0)
        nothingAnswered(out, first, probed);
}

void identify(ModbusLink& link, Output& out, uint8_t a) {
    // An answer prints the search line with the model code and RUN or STOP. Any other outcome sets
    // `failed` directly and writes its own stderr wording, because note() would print "identify N:
    // <reason>" without the outcome. The JSON object with nulls is printed only in JSON mode.
    const IdentifyResult r = identifyController(link, a);
    const Identified id = describe(link, r, a);
    JsonLine json;
    json.add("address", int(a)).add("outcome", id.outcome);
    if (id.answered) {
        json.add("model_code", int(r.identity.modelCode))
            .add("serial", int(r.serialNumber))
            .add("serial_text", serialNumberText(r.serialNumber))
            .add("running", r.identity.running)
            .addNull("reason");
        out.result(json,
                   QStringLiteral("%1 (model code %2, %3)")
                       .arg(id.line, QString::number(r.identity.modelCode),
                            r.identity.running ? QStringLiteral("RUN") : QStringLiteral("STOP")));
        return;
    }
    json.addNull("model_code")
        .addNull("serial")
        .addNull("serial_text")
        .addNull("running")
        .add("reason", id.failure.reason);
    if (id.failure.exceptionCode)
        json.add("exception_code", int(*id.failure.exceptionCode));
    out.failed = true;
    // A failed check's outcome is its reason; a receive error tells its own.
    const QString reason =
        id.checkFailed ? id.outcome : id.outcome + QStringLiteral(": ") + id.failure.reason;
    std::fprintf(out.err, "kestravo-cli: identify %d: %s\n", a, qPrintable(reason));
    std::fflush(out.err);
    if (out.json)
        out.line(json.text());
}

// ---- configuration ------------------------------------------------------------

QString stepsJson(const ControllerConfig& c) {
    // The count is capped at the block's capacity, so a step count read from a controller above
    // StepCapacity never asks for a step past it. addRaw puts the joined array in unquoted.
    QStringList steps;
    const int count = std::min<int>(c.stepCount(), ControllerConfig::StepCapacity);
    for (int k = 0; k < count; ++k) {
        const SequenceStep s = c.step(k);
        steps << JsonLine()
                     .add("kind", int(s.kind))
                     .add("value", int(s.level))
                     .add("period", int(s.time))
                     .text();
    }
    return '[' + steps.join(',') + ']';
}

// The JSON object is built in both modes. Text mode prints the same fields, one "name: value" line
// each, with a readable name or percent beside the coded values. Example: a setpoint of 250 prints
// "setpoint: 250 (25.0 %)".
void printConfig(Output& out, uint8_t a, const ControllerConfig& c) {
    JsonLine json;
    json.add("address", int(a))
        .add("setpoint", int(c.setpoint()))
        .add("operation_mode", int(c.operationMode()))
        .add("gas_name", c.gasName())
        .add("conversion_factor", c.conversionFactor())
        .add("rise_time", int(c.riseTime()))
        .add("range_index", int(c.rangeIndex()))
        .add("output_standard", int(c.outputStandard()))
        .add("totalizer_enabled", int(c.totalizerEnabled()))
        .add("initial_calibration", int(c.initialCalibration()))
        .add("restore_last_state", int(c.restoreLastState()))
        .add("beep_enabled", int(c.beepEnabled()))
        .add("gas_index", int(c.gasIndex()))
        .add("display_units", int(c.displayUnits()))
        .add("step_count", int(c.stepCount()))
        .addRaw("steps", stepsJson(c));
    if (out.json) {
        out.line(json.text());
        return;
    }
    QStringList lines;
    lines
        << QStringLiteral("address: %1").arg(a)
        << QStringLiteral("setpoint: %1 (%2)")
               .arg(c.setpoint())
               .arg(percentText(c.setpoint() * 0.1, 1))
        << QStringLiteral("operation_mode: %1 (%2)")
               .arg(c.operationMode())
               .arg(operationModeName(c.operationMode()))
        << QStringLiteral("gas_name: %1").arg(c.gasName())
        << QStringLiteral("conversion_factor: %1").arg(JsonLine::number(c.conversionFactor()))
        << QStringLiteral("rise_time: %1 (%2)").arg(c.riseTime()).arg(riseTimeName(c.riseTime()))
        << QStringLiteral("range_index: %1 (%2)").arg(c.rangeIndex()).arg(rangeName(c.rangeIndex()))
        << QStringLiteral("output_standard: %1 (%2)")
               .arg(c.outputStandard())
               .arg(outputStandardName(c.outputStandard()))
        << QStringLiteral("totalizer_enabled: %1").arg(c.totalizerEnabled())
        << QStringLiteral("initial_calibration: %1").arg(c.initialCalibration())
        << QStringLiteral("restore_last_state: %1").arg(c.restoreLastState())
        << QStringLiteral("beep_enabled: %1").arg(c.beepEnabled())
        << QStringLiteral("gas_index: %1").arg(c.gasIndex())
        << QStringLiteral("display_units: %1").arg(c.displayUnits())
        << QStringLiteral("step_count: %1").arg(c.stepCount());
    // Capped as in stepsJson, so text and JSON list the same steps.
    const int count = std::min<int>(c.stepCount(), ControllerConfig::StepCapacity);
    for (int k = 0; k < count; ++k) {
        const SequenceStep s = c.step(k);
        // Steps are numbered from 1, as "stepN=" in parseChange expects. Example: kind 1, level
        // 500, time 60 as the second step gives "step2: 1,500,60 (<mode name>, 50.0 %, 60 s)".
        lines << QStringLiteral("step%1: %2,%3,%4 (%5, %6, %7 s)")
                     .arg(k + 1)
                     .arg(s.kind)
                     .arg(s.level)
                     .arg(s.time)
                     .arg(stepModeName(s.kind), percentText(s.level * 0.1, 1))
                     .arg(s.time);
    }
    // The whole block goes out as one print, so it is written and flushed at once or not at all.
    out.line(lines.join('\n'));
}

using Change = std::function<void(ControllerConfig&)>;

// FIELD=VALUE, checked before anything is sent.
Change parseChange(const QString& assignment) {
    // A value of `eq <= 0` refuses both a missing "=" and an empty field name ("=5"). An empty
    // value is refused by integer() for the numeric fields, but an empty gas_name is allowed.
    const qsizetype eq = assignment.indexOf('=');
    if (eq <= 0)
        usage(QStringLiteral("bad change '%1' (FIELD=VALUE)").arg(assignment));
    const QString field = assignment.left(eq);
    const QString value = assignment.mid(eq + 1);
    // Checks the value's range at once and captures the value with the setter's member pointer.
    // The returned closure only applies it, after the block has been read.
    const auto byteField = [&](long low, long high,
                               void (ControllerConfig::*set)(uint8_t)) -> Change {
        const auto v = uint8_t(integer(value, low, high, field));
        return [v, set](ControllerConfig& c) { (c.*set)(v); };
    };
    if (field == QLatin1String("setpoint")) {
        // Tenths of a percent: 0 to 1000 covers 0.0 % to 100.0 %.
        const auto v = int16_t(integer(value, 0, 1000, field));
        return [v](ControllerConfig& c) { c.setSetpoint(v); };
    }
    if (field == QLatin1String("operation_mode"))
        return byteField(0, 2, &ControllerConfig::setOperationMode);
    if (field == QLatin1String("gas_name")) {
        // At most GasNameSize - 1 characters. NUL and anything above 0xFF are refused, so each
        // character fits one Latin-1 byte.
        if (value.size() > ControllerConfig::GasNameSize - 1)
            usage(QStringLiteral("gas_name '%1' is longer than 15 characters").arg(value));
        for (const QChar ch : value)
            if (ch.unicode() == 0 || ch.unicode() > 0xFF)
                usage(QStringLiteral("gas_name '%1' has a character outside Latin-1").arg(value));
        return [value](ControllerConfig& c) { c.setGasName(value); };
    }
    if (field == QLatin1String("conversion_factor")) {
        bool ok = false;
        // A comma is accepted as the decimal separator, so "1,25" reads as 1.25. The `!(v > 0)`
        // form also refuses NaN. Both ends of the range are open.
        const float v = QString(value).replace(',', '.').toFloat(&ok);
        if (!ok || !(v > 0) || !(v < 10))
            usage(QStringLiteral("bad conversion_factor '%1' (more than 0, less than 10)")
                      .arg(value));
        return [v](ControllerConfig& c) { c.setConversionFactor(v); };
    }
    if (field == QLatin1String("rise_time"))
        return byteField(0, 3, &ControllerConfig::setRiseTime);
    if (field == QLatin1String("range_index"))
        return byteField(0, RangeCount - 1, &ControllerConfig::setRangeIndex);
    if (field == QLatin1String("output_standard"))
        return byteField(0, 1, &ControllerConfig::setOutputStandard);
    if (field == QLatin1String("totalizer_enabled"))
        return byteField(0, 1, &ControllerConfig::setTotalizerEnabled);
    if (field == QLatin1String("initial_calibration"))
        return byteField(0, 1, &ControllerConfig::setInitialCalibration);
    if (field == QLatin1String("restore_last_state"))
        return byteField(0, 1, &ControllerConfig::setRestoreLastState);
    if (field == QLatin1String("beep_enabled"))
        return byteField(0, 1, &ControllerConfig::setBeepEnabled);
    if (field == QLatin1String("gas_index"))
        return byteField(0, 255, &ControllerConfig::setGasIndex);
    if (field == QLatin1String("display_units"))
        return byteField(0, 3, &ControllerConfig::setDisplayUnits);
    // Up to StepCapacity inclusive, the same cap stepsJson and printConfig apply when printing.
    if (field == QLatin1String("step_count"))
        return byteField(0, ControllerConfig::StepCapacity, &ControllerConfig::setStepCount);
    // This test comes after "step_count", which also starts with "step" and is matched earlier.
    // field.mid(4) is the number: "step12" gives k = 11. "steps" or "step0" ends in the usage
    // error "bad step number".
    if (field.startsWith(QLatin1String("step"))) {
        const int k = int(integer(field.mid(4), 1, ControllerConfig::StepCapacity,
                                  QStringLiteral("step number"))) -
                      1;
        const QStringList parts = value.split(',');
        if (parts.size() != 3)
            usage(QStringLiteral("bad %1 '%2' (KIND,VALUE,PERIOD)").arg(field, value));
        const auto kind = uint8_t(integer(parts[0], 0, 1, QStringLiteral("step kind")));
        const auto level = uint16_t(integer(parts[1], 0, 1000, QStringLiteral("step value")));
        const auto period = uint16_t(integer(parts[2], 1, 65535, QStringLiteral("step period")));
        // Starts from the step as read from the controller and sets its three fields. The step is
        // written back at its index, so the other steps are left as read.
        return [k, kind, level, period](ControllerConfig& c) {
            SequenceStep s = c.step(k);
            s.kind = kind;
            s.level = level;
            s.time = period;
            c.setStep(k, s);
        };
    }
    usage(QStringLiteral("unknown field '%1'").arg(field));
}

// ---- the commands -------------------------------------------------------------

uint8_t onlyAddress(const QString& command, const QStringList& args, int extra = 0) {
    // With `extra` set to 1, exactly ADDR and one value are required. The caller may then read
    // args[1] without a further check.
    if (args.size() != 1 + extra)
        usage(QStringLiteral("%1 takes %2")
                  .arg(command,
                       extra ? QStringLiteral("ADDR and a value") : QStringLiteral("one ADDR")));
    return address(args[0]);
}

// A value on the measured value's scale (hundredths of a percent of full
// scale) in the engineering unit of the configuration's range; nothing for a
// range outside the table.
std::optional<double> engineeringValue(int16_t counts, const ControllerConfig& config) {
    // Passes counts × 0.1 to scaledValue with the range's scale. The result is empty when the
    // configuration's range has no scale. readingsLine calls it with 0 counts only to learn
    // whether the range converts.
    return scaledValue(counts * 0.1, UnitsEngineering, ValueScale::of(config));
}

// One controller's readings, taken at `msecs`: the raw counts and, when its
// configuration is known, the values in the engineering unit of its range
// (normal units on flow ranges, as the program starts).
void readingsLine(Output& out, uint8_t a, const ControllerReadings& r, qint64 msecs,
                  const ControllerConfig* config) {
    // Qt::ISODateWithMs in UTC gives the "...T07:08:09.123Z" form that the help promises.
    const QString time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs);
    // Decided once per line, so the _eng values and both unit fields are either all filled or all
    // null.
    const bool scaled = config && engineeringValue(0, *config);
    if (out.json) {
        JsonLine json;
        json.add("time", time).add("address", int(a)).add("measured_value", int(r.measuredValue));
        const auto addScaled = [&](const char* key, int16_t counts) {
            if (scaled)
                json.add(key, float(*engineeringValue(counts, *config)));
            else
                json.addNull(key);
        };
        const auto addUnit = [&](const char* key, const QString& unit) {
            if (scaled)
                json.add(key, unit);
            else
                json.addNull(key);
        };
        // The keys are always present, null when unscaled, so every readings object has the same
        // keys.
        addScaled("measured_value_eng", r.measuredValue);
        addUnit("unit", scaled ? unitText(UnitsEngineering, *config) : QString());
        json.add("totalizer", r.totalizer);
        addUnit("totalizer_unit", scaled ? totalUnitText(UnitsEngineering, *config) : QString());
        json.add("external_input", int(r.externalInput));
        addScaled("external_input_eng", r.externalInput);
        if (config)
            json.add("range", rangeName(config->rangeIndex()));
        else
            json.addNull("range");
        // Returns the void result of out.line, ending the JSON branch.
        return out.line(json.text());
    }

    // "2498 (24.98 %, 0.250 NL/min)"
    const auto countsText = [&](int16_t counts) {
        // counts × 0.01 is the percent. Example: 2498 gives "2498 (24.98 %" plus, when scaled, the
        // engineering value and its unit.
        QString text =
            QString::number(counts) + QStringLiteral(" (") + percentText(counts * 0.01, 2);
        if (scaled)
            text += QStringLiteral(", ") +
                    valueText(counts * 0.1, UnitsEngineering, *config)->trimmed() + ' ' +
                    unitText(UnitsEngineering, *config);
        return text + ')';
    };
    QString text = time + ' ' + QString::number(a) + QStringLiteral(": measured_value ") +
                   countsText(r.measuredValue) + QStringLiteral(", totalizer ") +
                   JsonLine::number(r.totalizer);
    if (scaled)
        text += ' ' + totalUnitText(UnitsEngineering, *config);
    out.line(text + QStringLiteral(", external_input ") + countsText(r.externalInput));
}

// Reads controllers' readings and, for the engineering units, their
// configuration: once for each controller, and again after it failed to
// answer (it may have been restarted, or replaced by one of another range).
class ReadingsReader {
public:
    // One readings transaction of address a and its line, or the failure.
    // Port errors (PortError) are not caught here.
    void read(ModbusLink& link, Output& out, const QString& command, uint8_t a) {
        // The time is taken right after the readings transaction, before any configuration read,
        // so it stamps the readings themselves. A failure drops the stored configuration, and the
        // next success reads it again.
        ControllerReadings readings;
        const RequestOutcome r = readReadings(link, a, readings);
        const qint64 time = currentClock().msecsSinceEpoch();
        if (r != RequestOutcome::Done) {
            m_configs.erase(a);
            return out.failure(command, a, failureOf(link, r));
        }
        // The configuration is read only on an address's first successful readings. If that read
        // fails, nothing is stored, so it is tried again on the next readings.
        auto known = m_configs.find(a);
        std::optional<Failure> configFailure;
        if (known == m_configs.end()) {
            ControllerConfig config;
            const RequestOutcome c = readConfiguration(link, a, config);
            if (c == RequestOutcome::Done)
                known = m_configs.emplace(a, config).first;
            else
                configFailure =
                    failureOf(link, c, QStringLiteral("reading the configuration for the units: "));
        }
        // With no configuration the line is printed unscaled. The configuration failure then goes
        // through note(), which marks the run failed but still keeps the readings' line.
        readingsLine(out, a, readings, time, known == m_configs.end() ? nullptr : &known->second);
        // The readings stand, without their engineering units.
        if (configFailure)
            out.note(command, a, *configFailure);
    }

    // The port was lost: what comes back under its name may be another line.
    void forget() { m_configs.clear(); }

private:
    // Keyed by address. The readings command uses a fresh reader each time, while a poll keeps one
    // reader across all rounds.
    std::map<uint8_t, ControllerConfig> m_configs;
};

// Checks the flag every 20 ms, so a stop ends the wait within about that time and gives false.
// With 0 seconds the loop does not run and the result is just the flag.
bool sleepInterruptibly(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (stopRequested)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !stopRequested;
}

// A poll's port, which may vanish (an adapter unplugged overnight) and come
// back under the same name. The loss is reported once; then the port is
// tried again once a second, and polling resumes, with a report, as soon as
// it is open again.
class PolledPort {
public:
    PolledPort(ModbusLink& link, Output& out) : m_link(link), m_out(out) {}

    // A port error in a round: the port is taken as lost (closed, if the
    // error left it open).
    void lost(const PortError& error) {
        // Closing and recording the time makes the first retry come one second after the loss.
        // Setting portLost makes the exit status 2 even if the port comes back.
        m_link.close();
        m_lastTry = std::chrono::steady_clock::now();
        m_out.portLost = true;
        const QString name = m_link.portName();
        m_out.result(
            JsonLine().add("port", name).add("event", "lost").add("error", error.message()),
            QStringLiteral("port %1 lost: %2; trying it again every second")
                .arg(name, error.message()));
        std::fprintf(m_out.err, "kestravo-cli: port %s: %s\n", qPrintable(name), error.what());
        std::fflush(m_out.err);
    }

    // The pause between two rounds. With the port lost it is at least long
    // enough for one more try, and ends early once the port is back. False
    // when a stop was requested.
    bool pause(double seconds) {
        // While connected this is a plain pause. While lost, the do-loop makes at least one try
        // even with a 0 interval, each try waiting until one second after the previous one.
        // Example: a 1.5 s interval with the loss at t=0 tries at 1 s and again at 2 s, then
        // stops. That pause lasts 2 s.
        if (m_link.connected())
            return sleepInterruptibly(seconds);
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            const auto nextTry = m_lastTry + std::chrono::seconds(1);
            const double wait = std::chrono::duration<double>(nextTry - Clock::now()).count();
            if (!sleepInterruptibly(std::max(0.0, wait)))
                return false;
            m_lastTry = Clock::now();
            // A successful reopen ends the pause at once with a "back" line, so the next round
            // reads without waiting out the rest of the interval.
            if (m_link.reopenIfPresent()) {
                m_out.result(JsonLine().add("port", m_link.portName()).add("event", "back"),
                             QStringLiteral("port %1 back").arg(m_link.portName()));
                return true;
            }
        } while (Clock::now() < end);
        // True while the port is still lost too. The round that follows passes without readings
        // because the link is not connected.
        return true;
    }

private:
    ModbusLink& m_link;
    Output& m_out;
    // Set by lost() and after each try; pause() reads it only while the link is not connected.
    std::chrono::steady_clock::time_point m_lastTry;
};

// The command with checked arguments, run later on the open link.
std::function<void(ModbusLink&, Output&)> prepare(const Options& o) {
    if (o.words.isEmpty())
        usage(QStringLiteral("no command (see --help)"));
    const QString command = o.words[0];
    const QStringList args = o.words.mid(1);
    if (command == QLatin1String("scan")) {
        if (args.size() > 2)
            usage(QStringLiteral("scan takes at most FIRST and LAST"));
        // One argument means FIRST to 247. None means the whole range.
        const uint8_t first = args.size() > 0 ? address(args[0]) : 1;
        const uint8_t last = args.size() > 1 ? address(args[1]) : 247;
        if (last < first)
            usage(QStringLiteral("scan: LAST is below FIRST"));
        // Copied as 0 when --timeout is absent, which makes scan use the 100 ms search time-out.
        const int timeoutMs = o.timeoutMs;
        return [first, last, timeoutMs](ModbusLink& link, Output& out) {
            scan(link, out, first, last, timeoutMs);
        };
    }
    if (command == QLatin1String("identify")) {
        const uint8_t a = onlyAddress(command, args);
        return [a](ModbusLink& link, Output& out) { identify(link, out, a); };
    }
    if (command == QLatin1String("read-config")) {
        const uint8_t a = onlyAddress(command, args);
        return [a, command](ModbusLink& link, Output& out) {
            ControllerConfig c;
            const RequestOutcome r = readConfiguration(link, a, c);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r));
            printConfig(out, a, c);
        };
    }
    // Every FIELD=VALUE is parsed before anything is sent. At run time the whole block is read,
    // the changes are applied in the order given (so a repeated field keeps its last value), and
    // the whole block is written back. Failures are prefixed "reading: " or "writing: ".
    if (command == QLatin1String("write-config")) {
        if (args.size() < 2)
            usage(QStringLiteral("write-config takes ADDR and at least one FIELD=VALUE"));
        const uint8_t a = address(args[0]);
        std::vector<Change> changes;
        for (const QString& assignment : args.mid(1))
            changes.push_back(parseChange(assignment));
        return [a, changes, command](ModbusLink& link, Output& out) {
            ControllerConfig c;
            RequestOutcome r = readConfiguration(link, a, c);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r, QStringLiteral("reading: ")));
            for (const auto& change : changes)
                change(c);
            r = writeConfiguration(link, a, c);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r, QStringLiteral("writing: ")));
            out.done(a, QStringLiteral("configuration written"));
        };
    }
    if (command == QLatin1String("readings")) {
        const uint8_t a = onlyAddress(command, args);
        return [a, command](ModbusLink& link, Output& out) {
            // A fresh reader, so the configuration for the units is always read along with the
            // readings.
            ReadingsReader().read(link, out, command, a);
        };
    }
    if (command == QLatin1String("setpoint")) {
        const uint8_t a = onlyAddress(command, args, 1);
        // Checked here, so the closure can send the value without checking it again.
        const auto counts = int16_t(integer(args[1], 0, 1000, QStringLiteral("setpoint")));
        return [a, counts, command](ModbusLink& link, Output& out) {
            const RequestOutcome r = writeSetpoint(link, a, counts);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r));
            out.done(a, QStringLiteral("setpoint %1").arg(percentText(counts * 0.1, 1)));
        };
    }
    if (command == QLatin1String("run") || command == QLatin1String("stop")) {
        const uint8_t a = onlyAddress(command, args);
        const bool run = command == QLatin1String("run");
        return [a, run, command](ModbusLink& link, Output& out) {
            const RequestOutcome r = sendRunStop(link, a, run);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r));
            out.done(a, run ? QStringLiteral("RUN") : QStringLiteral("STOP"));
        };
    }
    if (command == QLatin1String("totalizer")) {
        const uint8_t a = onlyAddress(command, args, 1);
        // onlyAddress has required exactly two arguments, so args[1] exists.
        const QString what = args[1];
        // "state" gets a read-only closure of its own. The other words map to a TotalizerCommand,
        // with "restart" sending BackToStart.
        if (what == QLatin1String("state")) {
            return [a, command](ModbusLink& link, Output& out) {
                bool paused = false;
                const RequestOutcome r = readTotalizerState(link, a, paused);
                if (r != RequestOutcome::Done)
                    return out.failure(command, a, failureOf(link, r));
                out.result(
                    JsonLine().add("address", int(a)).add("paused", paused),
                    QStringLiteral("%1: totalizer %2").arg(a).arg(paused ? "paused" : "counting"));
            };
        }
        TotalizerCommand sub;
        if (what == QLatin1String("pause"))
            sub = TotalizerCommand::Pause;
        else if (what == QLatin1String("run"))
            sub = TotalizerCommand::Run;
        else if (what == QLatin1String("restart"))
            sub = TotalizerCommand::BackToStart;
        else
            usage(
                QStringLiteral("totalizer takes state, pause, run or restart, not '%1'").arg(what));
        return [a, sub, what, command](ModbusLink& link, Output& out) {
            const RequestOutcome r = sendTotalizerCommand(link, a, sub);
            if (r != RequestOutcome::Done)
                return out.failure(command, a, failureOf(link, r));
            out.done(a, QStringLiteral("totalizer ") + what);
        };
    }
    // The addresses are read in the order given each round, repeats included.
    if (command == QLatin1String("poll")) {
        if (args.isEmpty())
            usage(QStringLiteral("poll takes at least one ADDR"));
        std::vector<uint8_t> addresses;
        for (const QString& text : args)
            addresses.push_back(address(text));
        const double interval = o.interval;
        const long count = o.count;
        return [addresses, interval, count, command](ModbusLink& link, Output& out) {
            PolledPort port(link, out);
            ReadingsReader reader;
            // Rounds count up even while the port is lost. A count of 0 never ends the loop. The
            // pause sits only between rounds, so the first round starts at once and no pause
            // follows the last.
            for (long round = 0; count == 0 || round < count; ++round) {
                if (round > 0 && !port.pause(interval))
                    break;
                // A round while the port is still lost passes without readings.
                for (const uint8_t a : addresses) {
                    // A stop or a lost port ends the rest of the round's addresses.
                    if (stopRequested || !link.connected())
                        break;
                    try {
                        // Only PortError is caught. The stored configurations are forgotten
                        // because the port may come back as another line, and the round ends.
                        // OutputLost still goes up to run and ends the poll.
                        reader.read(link, out, command, a);
                    } catch (const PortError& error) {
                        reader.forget();
                        port.lost(error);
                        break;
                    }
                }
            }
        };
    }
    usage(QStringLiteral("unknown command '%1' (see --help)").arg(command));
}

} // namespace

// The first phase needs no port. Help or version is printed and returns Success whatever else was
// given. The baud text is matched against BaudRates::texts() without regard to case, so it must be
// one of the listed speeds.
int run(const QStringList& arguments, FILE* out, FILE* err) {
    std::function<void(ModbusLink&, Output&)> command;
    Options options;
    int baudIndex = BaudRates::FallbackIndex;
    try {
        options = parse(arguments);
        if (options.help || options.version) {
            print(out, options.help ? helpText() : versionText());
            return Success;
        }
        if (options.port.isEmpty())
            usage(QStringLiteral("no --port given (see --help)"));
        if (!BaudRates::texts().contains(options.baud, Qt::CaseInsensitive))
            usage(QStringLiteral("bad baud rate '%1' (one of %2)")
                      .arg(options.baud, BaudRates::texts().join(QStringLiteral(", "))));
        baudIndex = BaudRates::indexFromText(options.baud);
        command = prepare(options);
    } catch (const UsageError& e) {
        std::fprintf(err, "kestravo-cli: %s\n", e.what());
        return UsageOrPortError;
    } catch (const OutputLost& e) {
        std::fprintf(err, "kestravo-cli: standard output: %s\n", e.what());
        return OutputFailed;
    }

    // Output collects the failed and portLost flags, which decide the exit status after the
    // command returns.
    Output output{out, err, options.json};
    try {
        ModbusLink link;
        link.setPortName(options.port);
        link.setBaudIndex(baudIndex);
        // A 0 time-out leaves the link's own default. A scan sets its own time-out in any case.
        if (options.timeoutMs)
            link.setReadTotalTimeoutConstant(options.timeoutMs);
        if (options.silenceFraming)
            link.setReplyFraming(ReplyFraming::BySilence);
        // A PortError thrown while opening or while the command runs is caught below, after the
        // link has gone out of scope.
        link.open();
        command(link, output);
    } catch (const UsageError& e) {
        std::fprintf(err, "kestravo-cli: %s\n", e.what());
        return UsageOrPortError;
    } catch (const PortError& e) {
        std::fprintf(err, "kestravo-cli: port %s: %s\n", qPrintable(options.port), e.what());
        return UsageOrPortError;
    } catch (const OutputLost& e) {
        // What was printed is lost: the command ends here, whatever it did.
        std::fprintf(err, "kestravo-cli: standard output: %s\n", e.what());
        return OutputFailed;
    }
    // A lost port outranks failed transactions: a poll whose port vanished exits with
    // UsageOrPortError even if the port came back.
    if (output.portLost)
        return UsageOrPortError;
    return output.failed ? TransactionFailed : Success;
}

} // namespace Cli

// The version text comes from the macro supplied at build time.
QString Cli::versionText() {
    return QStringLiteral("kestravo-cli %1 (KESTRAVO Monitor)\n")
        .arg(QStringLiteral(KESTRAVO_VERSION));
}

// A raw string literal, so quotes and backslashes appear as written. print writes it unchanged to
// standard output.
QString Cli::helpText() {
    return QStringLiteral(
        R"HELP(Usage: kestravo-cli --port NAME [--baud TEXT] [--json] COMMAND [ARGS...]

The command-line master for KESTRAVO gas flow and pressure controllers on one
RS-485 line (Modbus RTU, the controllers' own CRC order). It uses the same
link and requests as KESTRAVO Monitor: do not run both on one port at once.

Options:
  --port NAME     serial port: ttyUSB0, /dev/ttyS0, COM3, or the path that
                  kestravo-sim prints
  --baud TEXT     line speed, one of 110 300 600 1200 2400 4800 9600 14400
                  19200 38400 56000 57600 115200 128000 256000 (default 19200,
                  as the program and the controllers start; 8 data bits, no
                  parity, 2 stop bits)
  --json          one JSON object per line instead of text
  --timeout MS    how long to wait for a reply, 10 to 10000 ms (default 500,
                  scan 100, as the program)
  --silence-framing
                  end every reply at 20 ms of line silence, for a device or
                  adapter that needs it; by default a reply ends as soon as
                  it is a whole frame of the length its request implies with
                  a good CRC (about 20 ms less per transaction)
  --interval S    poll: seconds between rounds, 0 to 86400 (default 1.5)
  --count N       poll: number of rounds (default: until Ctrl+C)
  -h, --help      this text
  --version       the program's version

Commands (ADDR is a Modbus address, 1 to 247):
  scan [FIRST [LAST]]      identify every address from FIRST to LAST (default
                           1 to 247) with a 100 ms time-out each; one line per
                           address that answered, worded as the search dialog:
                             QVT1TRZb at address:5, SN:TRZx0123
                             Unknown device at address:N
                             Receive Error at address:N
                           and one per address whose reply failed the check
                           (a silent address gets none):
                             No valid reply at address:N (bad frame or CRC)
                           A scan that lists nothing says
                             no controller answered at addresses FIRST..LAST
  identify ADDR            model, serial number and RUN/STOP of one controller
  read-config ADDR         the configuration block (90 holding registers)
  write-config ADDR FIELD=VALUE ...
                           reads the block, changes the named fields, writes
                           it back. Fields (the names of read-config):
                             setpoint 0-1000 (tenths of a percent)
                             operation_mode 0 NORMAL, 1 SLAVE, 2 PROGRAM
                             gas_name (at most 15 characters)
                             conversion_factor (more than 0, less than 10)
                             rise_time 0 minimum, 1 1 V/s, 2 0.5 V/s, 3 0.33 V/s
                             range_index 0-28   output_standard 0 (5 V), 1 (10 V)
                             totalizer_enabled, initial_calibration,
                             restore_last_state, beep_enabled 0 or 1
                             gas_index 0-255    display_units 0-3
                             step_count 0-20
                             stepN=KIND,VALUE,PERIOD  step N (1 to 20, as the
                               sequence editor numbers them): KIND 0 switch,
                               1 linear ramp; VALUE 0-1000; PERIOD 1-65535 s
  readings ADDR            measured value and external input (hundredths of a
                           percent, and in the range's unit) and the totalizer
                           (the range's total unit), with the time (UTC); the
                           range comes from the configuration block, read
                           with the first readings
  setpoint ADDR COUNTS     writes the setpoint alone, 0-1000 (500 = 50.0 %)
  run ADDR, stop ADDR      starts or stops regulation
  totalizer ADDR state|pause|run|restart
                           reads whether the totalizer is paused, or pauses,
                           runs or sets it back to zero
  poll ADDR... [--interval S] [--count N]
                           reads the readings of each ADDR every S seconds.
                           A port that vanishes (an adapter unplugged) is
                           reported once and tried again every second; the
                           poll goes on when it is back, says so, and in the
                           end exits with 2. Rounds while it is gone pass
                           without readings and count towards N. Each
                           controller's configuration block is read with its
                           first readings, and again after it failed to
                           answer or the port was lost, for the units.

Output with --json, one object per line:
  scan          {"address","line","addable","model","serial","serial_text",
                 "reason"}: model "QVT1TRZb", "QVT1TRZc2" or "unknown" and
                 the serial number, or null with reason saying why not (the
                 reply of a "Receive Error" line: "exception reply 4 (slave
                 device failure)", "reply of the wrong length"; what the
                 reply check found on a "No valid reply" line, also given as
                 "error"); "exception_code" with an exception reply. A scan
                 that lists nothing gives {"first","last","found":0} with
                 the range
  identify      {"address","outcome","model_code","serial","serial_text",
                 "running","reason"}; outcome is "QVT1TRZb", "QVT1TRZc2",
                 "unknown", "receive error" or, with the rest null, why no
                 valid reply came: "no reply", "bad frame or CRC" (a bad
                 CRC, the standard CRC order, a cut reply), "bad slave
                 address" (0 or above 247), "reply from another slave",
                 "reply to another function" or "send failed"; reason is
                 null or why there is no identification, "exception_code"
                 comes with an exception reply
  read-config   {"address","setpoint","operation_mode","gas_name",
                 "conversion_factor","rise_time","range_index",
                 "output_standard","totalizer_enabled","initial_calibration",
                 "restore_last_state","beep_enabled","gas_index",
                 "display_units","step_count","steps"}; steps lists the first
                 step_count steps as {"kind","value","period"}
  readings, poll {"time","address","measured_value","measured_value_eng",
                 "unit","totalizer","totalizer_unit","external_input",
                 "external_input_eng","range"}: time in ISO 8601, UTC, to the
                 millisecond ("2024-05-06T07:08:09.123Z"); measured_value and
                 external_input in hundredths of a percent of full scale,
                 the _eng values in unit (the range's engineering unit:
                 NmL/min, NL/min, kPa, ...), the totalizer in totalizer_unit;
                 the units and _eng values are null when the configuration
                 could not be read (the reason on stderr, exit status 1) or
                 its range is unknown
  poll's port   {"port","event":"lost","error"} once when it vanishes,
                 {"port","event":"back"} when it is open again
  totalizer state {"address","paused"}
  the others    {"address","ok"}
  A failed transaction gives {"address","ok":false,"error"}, and
  "exception_code" with an exception reply.

Exit status: 0 success; 1 a transaction failed (no reply, bad CRC, an
exception or a reply from another address), or standard output did not take
what was printed (a full disk; the command, a poll too, ends there); 2 a
usage or port error. Every failure also writes a one-line reason to standard
error.

Examples:
  kestravo-sim --controller 1 --controller 2:c2 &      (prints: ready /dev/pts/N)
  kestravo-cli --port /dev/pts/N scan 1 10
  kestravo-cli --port /dev/pts/N --json read-config 1
  kestravo-cli --port /dev/pts/N write-config 1 setpoint=250 operation_mode=2 \
      step_count=2 step1=0,250,60 step2=1,1000,120
  kestravo-cli --port /dev/pts/N run 1
  kestravo-cli --port /dev/pts/N --json poll 1 2 --interval 1 --count 5
)HELP");
}
