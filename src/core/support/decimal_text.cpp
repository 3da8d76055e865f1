/*
 * Converts between comma-decimal texts and doubles. Reading rewrites the text into the C form,
 * with a point, that std::from_chars takes, then checks the range. Writing rounds the magnitude to
 * a given count of significant digits with std::to_chars in scientific form. It then lays the
 * digits out in fixed or exponent notation, much as printf's %g does, but with a comma.
 */
#include "core/support/decimal_text.h"

#include "core/support/app_error.h"
#include "core/support/blanks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Rewrites a comma number into the "C" form std::from_chars reads, or gives
// nothing when the text is not a number by the rules in the header.
std::optional<std::string> normalised(QStringView text) {
    text = trimmedBlanks(text);
    const qsizetype end = text.size();

    std::string out;
    qsizetype i = 0;
    // from_chars takes no leading '+', so only a minus is copied.
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out += '-';
        ++i;
    }
    int digits = 0;
    // Only the first comma becomes a point; a second one stops the scan, and the end check then
    // refuses the text: "1,2,3" is not a number.
    bool comma = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            out += static_cast<char>(c.unicode());
            ++digits;
        } else if (c == u',' && !comma) {
            out += '.';
            comma = true;
        } else {
            break;
        }
    }
    // Digits are counted, not characters, so "," and "-," are refused while ",5" and "5," pass as
    // ".5" and "5.".
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            out += static_cast<char>(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        for (; i < end && isDigit(text[i]); ++i) {
            out += static_cast<char>(text[i].unicode());
            ++exponentDigits;
        }
        // An exponent mark needs digits after it: "1E" and "1E+" are refused rather than read as
        // 1.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as a point in "1.5" or the space in "5 kg", fails here.
    if (i != end)
        return std::nullopt;
    return out;
}

// value's decimal digits rounded to `precision` significant digits, trailing
// zeros dropped, and its decimal exponent (value = d.ddd x 10^exponent).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// With precision 5, 0.72 comes out of to_chars as "7.2000e-01". Dropping the point gives "72000",
// trimmed to "72", with exponent -1.
Decimal toDecimal(double magnitude, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, precision - 1);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    Decimal d;
    for (size_t n = 0; n < e; ++n)
        if (text[n] != '.')
            d.digits += text[n];
    // atoi reads the signed exponent after the 'e', so "-01" gives -1.
    d.exponent = std::atoi(text.c_str() + e + 1);
    // At least one digit is kept, so digits[0] exists for the exponent form.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

QString generalFormat(double value, int precision, int minExponentDigits) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Both zeros give "0": -0.0 compares equal to 0, so no minus sign appears.
    if (value == 0)
        return QStringLiteral("0");

    const Decimal d = toDecimal(std::fabs(value), precision);
    std::string out = value < 0 ? "-" : "";
    const int count = static_cast<int>(d.digits.size());
    // Fixed notation for exponents from -5 to precision-1. With precision 15, 1e20 has exponent 20
    // and takes the E form.
    if (d.exponent >= -5 && d.exponent < precision) {
        if (d.exponent >= 0) {
            // whole is the count of digits before the comma, and missing ones are filled with
            // zeros: digits "12" with exponent 3 give "1200", and digits "125" with exponent 0
            // give "1,25".
            const int whole = d.exponent + 1;
            out += d.digits.substr(0, static_cast<size_t>(std::min(whole, count)));
            out.append(static_cast<size_t>(std::max(0, whole - count)), '0');
            if (count > whole)
                out += ',' + d.digits.substr(static_cast<size_t>(whole));
        } else {
            // A negative exponent puts -exponent-1 zeros after "0,", so digits "5" with exponent
            // -3 give "0,005".
            out += "0,";
            out.append(static_cast<size_t>(-d.exponent - 1), '0');
            out += d.digits;
        }
    } else {
        out += d.digits[0];
        if (count > 1)
            out += ',' + d.digits.substr(1);
        out += 'E';
        if (d.exponent < 0)
            out += '-';
        std::string e = std::to_string(std::abs(d.exponent));
        // The exponent is padded with zeros to minExponentDigits. With 4, 2.5e7 gives digits "25"
        // and exponent 7, so "2,5E0007".
        if (static_cast<int>(e.size()) < minExponentDigits)
            e.insert(0, static_cast<size_t>(minExponentDigits) - e.size(), '0');
        out += e;
    }
    return QString::fromLatin1(out);
}
} // namespace

std::optional<double> commaTextToDouble(QStringView text) {
    const auto c = normalised(text);
    if (!c)
        return std::nullopt;
    double value = 0;
    const char* first = c->data();
    const char* last = first + c->size();
    const auto result = std::from_chars(first, last, value);
    // Beyond the double range either way (1E400, 1E-400) is not a number.
    if (result.ptr != last || result.ec != std::errc())
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> commaTextToFloat(QStringView text) {
    // Up to half a unit in the last place beyond the largest single value
    // still rounds to it (the general format writes that value rounded up);
    // from the half on it would round to infinity.
    constexpr double Largest = static_cast<double>(std::numeric_limits<float>::max());
    // This is 2^(128-24-1) = 2^103, half the spacing of floats near the largest one, whose last
    // place is worth 2^104.
    const double halfLastPlace = std::ldexp(1.0, std::numeric_limits<float>::max_exponent -
                                                     std::numeric_limits<float>::digits - 1);
    const auto value = commaTextToDouble(text);
    if (!value || std::fabs(*value) >= Largest + halfLastPlace)
        return std::nullopt;
    // Magnitudes between the largest float and that bound become the largest float directly, since
    // the cast would round them to infinity.
    if (std::fabs(*value) > Largest)
        return *value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(*value);
}

float commaTextToFloatOrThrow(const QString& text) {
    const auto value = commaTextToFloat(text);
    if (!value)
        throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

QString doubleToCommaText(double value) {
    // Exponent -4 still counts as fixed: 0.000123 gives "0,000123".
    return generalFormat(value, 15, 0);
}

QString doubleToCommaText5(double value) {
    return generalFormat(value, 5, 4);
}
