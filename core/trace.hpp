// The fields of a trace event, as the verbs give them: a small value type of our own, so that
// the engine's headers need no JSON library. World stamps every event with "t" (game seconds),
// "f" (frame), "scene" (index loaded) and "ev", then hands it as JSON to the sink
// (core/trace_json.hpp, where the sink interface lives).
//
//   world.emit("tint", {{"name", o.name}, {"rgba", {c.r, c.g, c.b, c.a}}});
//
// A value is null, a boolean, a signed or unsigned integer, a number, a text, a list of values
// or an object of named values; it becomes the JSON value of the same kind (a float becomes
// the double it widens to, as it does in the JSON library).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace al {

struct TraceField;

// Tag of the conversions from the JSON library's values (core/trace_json.hpp), found by
// argument-dependent lookup where that header is included.
struct TraceTag {};
template <class T>
struct IsTraceJson : std::false_type {};

class TraceValue {
   public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Number, Text, List, Object };

    TraceValue() = default;  // null
    TraceValue(std::nullptr_t) {}
    TraceValue(bool v) : kind_(Kind::Boolean), integer_(v) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) TraceValue(I v) {
        if constexpr (std::is_signed_v<I>) {
            kind_ = Kind::Integer;
            integer_ = v;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = v;
        }
    }
    TraceValue(float v) : kind_(Kind::Number), number_(v) {}
    TraceValue(double v) : kind_(Kind::Number), number_(v) {}
    TraceValue(const char* v) : kind_(Kind::Text), text_(v) {}
    TraceValue(std::string_view v) : kind_(Kind::Text), text_(v) {}
    TraceValue(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
    // A list: {v.x, v.y, v.z}. (So TraceValue{x} is a list of one; copy with parentheses.)
    TraceValue(std::initializer_list<TraceValue> items) : kind_(Kind::List), items_(items) {}
    template <class T>
    TraceValue(const std::vector<T>& items) : kind_(Kind::List) {
        items_.reserve(items.size());
        for (const T& item : items) items_.emplace_back(item);
    }
    // A value of the JSON library, where core/trace_json.hpp is included.
    template <class J>
    requires IsTraceJson<J>::value TraceValue(const J& json)
        : TraceValue(traceValueOf(json, TraceTag{})) {}

    static TraceValue object(std::vector<TraceField> fields);

    Kind kind() const { return kind_; }
    bool boolean() const { return integer_ != 0; }
    std::int64_t integer() const { return integer_; }
    std::uint64_t unsignedInteger() const { return unsigned_; }
    double number() const { return number_; }
    const std::string& text() const { return text_; }
    const std::vector<TraceValue>& items() const { return items_; }  // a list's, an object's
    const std::vector<std::string>& keys() const { return keys_; }   // an object's, in order

   private:
    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0;
    std::uint64_t unsigned_ = 0;
    double number_ = 0;
    std::string text_;
    std::vector<TraceValue> items_;
    std::vector<std::string> keys_;
};

struct TraceField {
    std::string key;
    TraceValue value;
};

// The fields of one event, in the order they are written.
class TraceFields {
   public:
    TraceFields() = default;
    TraceFields(std::initializer_list<TraceField> fields) : fields_(fields) {}
    // A JSON object of the JSON library, where core/trace_json.hpp is included.
    template <class J>
    requires IsTraceJson<J>::value TraceFields(const J& json)
        : TraceFields(traceFieldsOf(json, TraceTag{})) {}

    TraceFields& add(std::string key, TraceValue value) {
        fields_.push_back({std::move(key), std::move(value)});
        return *this;
    }
    TraceFields& append(TraceFields more) {
        for (TraceField& f : more.fields_) fields_.push_back(std::move(f));
        return *this;
    }

    std::vector<TraceField>::iterator begin() { return fields_.begin(); }
    std::vector<TraceField>::iterator end() { return fields_.end(); }
    std::vector<TraceField>::const_iterator begin() const { return fields_.begin(); }
    std::vector<TraceField>::const_iterator end() const { return fields_.end(); }
    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

   private:
    std::vector<TraceField> fields_;
};

inline TraceValue TraceValue::object(std::vector<TraceField> fields) {
    TraceValue v;
    v.kind_ = Kind::Object;
    for (TraceField& f : fields) {
        v.keys_.push_back(std::move(f.key));
        v.items_.push_back(std::move(f.value));
    }
    return v;
}

}  // namespace al
