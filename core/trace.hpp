// The trace: one JSON object per event, written by the verb that caused it. World stamps
// every event with "t" (game seconds), "f" (frame), "scene" (index loaded) and "ev".
#pragma once

#include <nlohmann/json.hpp>

namespace al {

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void write(const nlohmann::ordered_json& event) = 0;
};

}  // namespace al
