#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The general number texts of the program. They always use a comma as the
// decimal separator, whatever the system locale says: the workspace file's
// conversion factor, the gas file's factors and the configuration dialog's
// factor field. (The printf-style display formats always write a point; they
// live with the display texts, not here.)
//
// What counts as a number (decided once, for every reader):
//   - leading and trailing blanks (spaces and tabs) are ignored;
//   - then an optional sign ("+" or "-");
//   - then digits with at most one comma among them, at least one digit in
//     all ("5", "0,5", ",5" and "5," are numbers);
//   - then optionally an exponent: "E" or "e", an optional sign and at least
//     one digit ("1,5E3", "2e-4");
//   - nothing else: no point, no thousands separators, no "inf" or "nan",
//     no text after the number, and an empty text is not a number;
//   - the magnitude must lie within the double range (1E400 and 1E-400 are
//     not numbers).

// The number in text, or nothing when the text is not a number as above.
std::optional<double> commaTextToDouble(QStringView text);

// The same, narrowed to single precision; nothing also when the magnitude
// would round beyond the largest single-precision number (to infinity).
std::optional<float> commaTextToFloat(QStringView text);

// As commaTextToFloat, but a text that is not a number raises AppError with
// the text "'<text>' is not a valid floating point value".
float commaTextToFloatOrThrow(const QString& text);

// The general format with up to 15 significant digits, trailing zeros dropped
// (the workspace file): 1 -> "1", 0.5 -> "0,5", the single-precision value
// nearest to 0.72 -> "0,720000028610229". Scientific notation is used when
// the value is below 0.00001 in magnitude or has more than 15 digits before
// the separator: "E", a minus sign for negative exponents only, and the
// exponent's digits without padding (1e-6 -> "1E-6", 1e20 -> "1E20").
QString doubleToCommaText(double value);

// The general format with 5 significant digits (the configuration dialog's
// factor field): 1 -> "1", the single-precision value nearest to 0.72 ->
// "0,72". Scientific notation below 0.00001 or with more than five digits
// before the separator, with at least four exponent digits: 1e-6 ->
// "1E-0006", 123456 -> "1,2346E0005".
QString doubleToCommaText5(double value);
