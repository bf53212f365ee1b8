// Doubles to and from text in the C locale's form: std::to_chars and std::from_chars where the
// standard library has them for floating point, else the same results made with the C
// library (the browser build's libc++ has them for integers only).
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <version>

namespace al {
namespace detail {

// std::to_chars(double) made with printf: the fewest significant digits that read back as
// `v`, written fixed or in scientific form, whichever is shorter (fixed on a tie); a whole
// number written fixed has all its digits, as printf writes them.
inline std::string shortestDecimalC(double v) {
    char sci[40];
    for (int p = 0; p <= 17; ++p) {
        std::snprintf(sci, sizeof sci, "%.*e", p, v);
        if (std::strtod(sci, nullptr) == v) break;
    }
    const std::string_view s(sci);
    if (s.find_first_not_of("-0123456789.e+") != std::string_view::npos)
        return std::string(s);  // inf, nan
    const std::size_t e = s.find('e');
    const bool negative = s.front() == '-';
    std::string digits;
    for (const char c : s.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    std::string fixed = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        char whole[400];  // a whole number is written fixed with all its digits, as printf does
        std::snprintf(whole, sizeof whole, "%.0f", v);
        fixed = whole;
    } else {
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                 digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return fixed.size() <= s.size() ? fixed : std::string(s);
}

// std::from_chars(double) over the whole text, made with strtod: no leading space or '+', no
// hexadecimal, nothing out of range.
inline bool parseDecimalC(std::string_view text, double& out) {
    if (text.empty() || text.size() > 400) return false;
    const char first = text.front();
    if (first == '+' || first == ' ' || (first >= '\t' && first <= '\r')) return false;
    const std::string copy(text);  // strtod needs the terminator
    if (copy.find_first_of("xX") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
    out = value;
    return true;
}

}  // namespace detail

// The shortest text that reads back as `v`: 10 -> "10", 2.5 -> "2.5", 1e-05 -> "1e-05".
inline std::string shortestDecimal(double v) {
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::to_string(v);
#else
    return detail::shortestDecimalC(v);
#endif
}

// The whole of `text` as a double, as std::from_chars reads it. False: not a number, not all
// of it one, or out of range; `out` holds the number only when true.
inline bool parseDecimal(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars)
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
#else
    return detail::parseDecimalC(text, out);
#endif
}

}  // namespace al
