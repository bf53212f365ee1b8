#include "core/json_text.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace al {
namespace {

bool numberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// One open array or object: where in it the scan is.
struct Frame {
    bool object = false;
    bool expectKey = false;  // in an object, the next string is a key
    std::size_t index = 0;   // in an array, the element being read
    std::string key;         // in an object, the key of the value being read
};

std::string pathOf(const std::vector<Frame>& stack) {
    std::string path;
    for (const Frame& f : stack) {
        path += '/';
        path += f.object ? f.key : std::to_string(f.index);
    }
    return path.empty() ? "/" : path;
}

}  // namespace

std::optional<JsonTextFault> jsonTextFault(std::string_view text, std::size_t maxDepth) {
    std::vector<Frame> stack;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t start = ++i;
            while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            const std::size_t end = i < n ? i : n;
            ++i;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                stack.back().key.assign(text.substr(start, end - start));
                stack.back().expectKey = false;
            }
        } else if (c == '{' || c == '[') {
            if (stack.size() >= maxDepth)
                return JsonTextFault{pathOf(stack),
                                     "nested deeper than " + std::to_string(maxDepth) + " levels"};
            stack.push_back({.object = c == '{', .expectKey = c == '{'});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
            ++i;
        } else if (c == ',') {
            if (!stack.empty()) {
                Frame& f = stack.back();
                if (f.object)
                    f.expectKey = true;
                else
                    ++f.index;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = i;
            while (i < n && numberChar(text[i])) ++i;
            // Read as the JSON library reads it: a value beyond a double is an overflow it
            // reports without a place; one below is a zero, which is fine.
            const std::string token(text.substr(start, i - start));
            if (std::isinf(std::strtod(token.c_str(), nullptr)))
                return JsonTextFault{pathOf(stack),
                                     "the number " +
                                         (token.size() > 40 ? token.substr(0, 40) + "..." : token) +
                                         " is beyond the range of a double"};
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

}  // namespace al
