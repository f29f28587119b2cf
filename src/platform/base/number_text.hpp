#pragma once
// Numbers as text for dumps, scripts and recordings: our own exact conversions, so every build
// (libstdc++, libc++ in the browser, which lacks the floating-point std::to_chars/from_chars) writes
// and reads the same text, whatever the locale.
//
// formatDouble / formatFloat: the fewest significant digits that read back as the same value (in
// its own type), the closest such digits to the value, and of the fixed and the scientific form
// the shorter, fixed on a tie: 0.1, 492.5, 1e-05, 1.5e+20, 123456789012345683968 (a long
// integer in the fixed form shows its exact value, as printf's %.0f would). This is the text
// std::to_chars gives where the standard library has it. Negative zero is "-0"; infinities "inf" and
// "-inf", NaN "nan" (which the parser refuses: a dump writes them as null).
//
// parseDouble / parseFloat: the whole text as -?(D+(.D*)?|.D+)([eE][+-]?D+)?, correctly rounded
// (ties to even) to the type. Refused (nullopt): anything else (blanks, a leading '+', hex, "inf",
// "nan", a comma), and a value whose magnitude rounds past the type's largest. A value too small
// for the type reads as a zero of its sign.

#include <optional>
#include <string>
#include <string_view>

namespace pf {

std::string formatDouble(double v);
std::string formatFloat(float v);
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

} // namespace pf
