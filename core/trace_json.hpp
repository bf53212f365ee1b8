// The trace as JSON: the sink every event goes to, and the bridge between our trace values
// (core/trace.hpp) and the JSON library's. Include this where a sink is written, or where JSON
// values are given to World::emit; the engine's own headers do without it.
#pragma once

#include <nlohmann/json.hpp>

#include "core/trace.hpp"

namespace al {

class TraceSink {
   public:
    virtual ~TraceSink() = default;
    virtual void write(const nlohmann::ordered_json& event) = 0;
};

// The JSON value of a trace value; a number stays a double, an unsigned integer unsigned.
nlohmann::ordered_json toJson(const TraceValue& value);

// JSON values and objects where trace values and fields are asked for:
//   nlohmann::ordered_json details{{"message", m}};  world.emit("ad", details);
template <>
struct IsTraceJson<nlohmann::ordered_json> : std::true_type {};
template <>
struct IsTraceJson<nlohmann::json> : std::true_type {};
TraceValue traceValueOf(const nlohmann::ordered_json& json, TraceTag);
TraceValue traceValueOf(const nlohmann::json& json, TraceTag);
// The members of a JSON object, in its order; anything else is refused with
// std::invalid_argument (an event's fields are named).
TraceFields traceFieldsOf(const nlohmann::ordered_json& json, TraceTag);
TraceFields traceFieldsOf(const nlohmann::json& json, TraceTag);

}  // namespace al
