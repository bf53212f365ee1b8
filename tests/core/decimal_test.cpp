// The C library's stand-ins for floating-point to_chars/from_chars (the browser build has no
// others) against the standard ones, which this build has.
#include "core/decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace al {
namespace {

// Plain to_chars, with no format or precision, gives the fewest digits that read back as the same
// double. It writes no terminating zero, so the string is built from the range up to end.
std::string standardShortest(double v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}

TEST(Decimal, ShortestTextMatchesToChars) {
    // Picks the edges of the format: signed zero, the smallest subnormal 5e-324, and neighbours
    // where the shorter of fixed and exponent form changes, such as 0.0001 against 1e-5.
    const double table[] = {0.0,       -0.0,      1.0,     10.0,    100.0,
                            2.5,       -3.75,     0.1,     1.0 / 3, 1e-5,
                            0.0001,    123456,    1234567, 1e16,    1e21,
                            1.5e300,   5e-324,    1e22,    1e23,    123456789012345680000.0,
                            0.3,       2.0 / 3e7, 9.5e-7,  65536.5, 1e15,
                            123.456e10};
    for (const double v : table) EXPECT_EQ(detail::shortestDecimalC(v), standardShortest(v)) << v;
    // The fixed seed makes a failure repeat on the next run.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        // ASSERT stops at the first mismatch instead of printing thousands.
        ASSERT_EQ(detail::shortestDecimalC(v), standardShortest(v)) << v;
        const double rounded = std::round(v * 1000) / 1000;  // the short numbers a trace holds
        ASSERT_EQ(detail::shortestDecimalC(rounded), standardShortest(rounded)) << rounded;
    }
}

TEST(Decimal, ParsingAcceptsWhatFromCharsAccepts) {
    const char* table[] = {"0",     "10",     "-2.5",  "1e3", "1E-5",      ".5",  "5.",   "007",
                           "1e400", "1e-400", "+1",    " 1",  "1 ",        "",    "-",    "abc",
                           "1e",    "0x10",   "1.2.3", "inf", "-infinity", "nan", "1e+2", "\t3"};
    for (const char* text : table) {
        const std::string_view s(text);
        double standard = 0, ours = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), standard);
        // from_chars is content with a good prefix: "1.2.3" yields 1.2 and leaves ".3". Only a
        // read that ends at the end of the text counts as accepted.
        const bool standardOk = ec == std::errc{} && end == s.data() + s.size();
        EXPECT_EQ(detail::parseDecimalC(s, ours), standardOk) << '"' << text << '"';
        // NaN never equals itself, so for "nan" only acceptance is compared.
        if (standardOk && !std::isnan(standard)) {
            EXPECT_EQ(ours, standard) << '"' << text << '"';
        }
    }
}

}  // namespace
}  // namespace al
