#pragma once

#include "sim/simulated_line.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// One --controller ADDR[:MODEL[:SERIAL]] argument.
struct ControllerOption {
    uint8_t address = 1;
    uint8_t modelCode = 16;
    uint16_t serialNumber = 0;
};

// What kestravo-sim was asked to simulate.
struct SimOptions {
    std::vector<ControllerOption> controllers;
    std::map<uint8_t, ControllerFault> faults;
    bool standardCrc = false;
    int paceBaud = 0;
    int lineBaud = 0; // 0: requests at any line speed are understood
    QString linkPath;
    bool help = false;
};

// ADDR is 1..247; MODEL is b (code 16), c2 (code 17) or a number 0..255 (an
// unknown device unless it is 16 or 17); SERIAL is 0..65535, optionally
// written as the display text TRZx0123. Without a serial number the
// controller gets 1000 + ADDR.
std::optional<ControllerOption> parseControllerOption(const QString& text, QString* error);

// ADDR:KIND[,KIND...] with the kinds silent, bad-crc, standard-crc, exception,
// garbage, wrong-address, delay=MS, split=MS; merged into `fault`.
std::optional<uint8_t> parseFault(const QString& text, ControllerFault& fault, QString* error);

// One command given to a running simulator (a line of its standard input):
//   fault ADDR:KIND[,KIND...]   the controller at ADDR misbehaves in exactly
//                               these ways from its next request on
//   clear ADDR                  the controller at ADDR behaves again
// Applies it to the line (the caller holds the line's mutex) and returns the
// answer to print: "ok: ..." or "error: ...".
QString applyLineCommand(SimulatedLine& line, const QString& command);

// The whole command line (without the program name). nullopt and a one-line
// reason on a usage error.
std::optional<SimOptions> parseSimArguments(const QStringList& arguments, QString* error);

// Builds the line the options describe.
void populateLine(SimulatedLine& line, const SimOptions& options);

QString simHelpText();
