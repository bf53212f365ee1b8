// The place in the source a call was made from, as `al::SourceLocation`: std::source_location
// where the standard library has it, else the same members made from the compiler's builtins
// (the browser build's libc++ has no <source_location>; clang 14 with libstdc++ 12 has the
// header but not the builtin it needs, so the header leaves the class out). As a default
// argument, SourceLocation::current() names the caller's line in both.
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#endif
#if defined(__cpp_lib_source_location)
namespace al {
using SourceLocation = std::source_location;
}  // namespace al
#else
#include <cstdint>
namespace al {
class SourceLocation {
   public:
    static constexpr SourceLocation current(
        const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
        std::uint_least32_t line = __builtin_LINE(),
        std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        SourceLocation at;
        at.file_ = file;
        at.function_ = function;
        at.line_ = line;
        at.column_ = column;
        return at;
    }
    constexpr SourceLocation() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }
    constexpr std::uint_least32_t column() const noexcept { return column_; }

   private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};
}  // namespace al
#endif
