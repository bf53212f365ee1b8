// Trace fields: each kind of value becomes the JSON the trace has always had (floats as the
// doubles they widen to, unsigned as unsigned), in the order given, and JSON values of the
// library can be given as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_world.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;

// The fields of the one event `emit` wrote, as the trace file shows them.
template <class Fields>
std::string written(const Fields& fields) {
    test::TestWorld tw;
    World& world = tw.make();
    const std::size_t before = tw.trace.events.size();
    world.emit("probe", fields);
    EXPECT_EQ(tw.trace.events.size(), before + 1);
    ordered_json e = tw.trace.events.back();
    for (const char* stamp : {"t", "f", "scene", "ev"}) e.erase(stamp);
    return e.dump();
}

TEST(TraceFields, EveryKindBecomesItsJsonKindInOrder) {
    const std::string name = "box";
    const std::vector<std::string> devices{"SIMULATOR", "abc"};
    struct Case {
        TraceFields fields;
        std::string json;
    };
    const Case cases[] = {
        {{{"name", name}, {"on", true}, {"none", nullptr}},
         R"({"name":"box","on":true,"none":null})"},
        {{{"order", -3}, {"frame", std::uint64_t{18446744073709551615u}}, {"pixels", {64, 32}}},
         R"({"order":-3,"frame":18446744073709551615,"pixels":[64,32]})"},
        {{{"x", 0.1f}, {"seconds", 0.25}, {"rgba", {1.0f, 0.5f, 0.0f, 1.0f}}},
         R"({"x":0.10000000149011612,"seconds":0.25,"rgba":[1.0,0.5,0.0,1.0]})"},
        {{{"text", std::string_view("a\"b")}, {"testDevices", devices}},
         R"({"text":"a\"b","testDevices":["SIMULATOR","abc"]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.fields), c.json);
    TraceFields added{{"name", name}};
    added.add("kind", "scale").append({{"time", 1.5f}});
    EXPECT_EQ(written(added), R"({"name":"box","kind":"scale","time":1.5})");
}

TEST(TraceFields, JsonValuesOfTheLibraryAreTakenAsTheyAre) {
    const ordered_json details{{"message", "no fill"}, {"code", 3}, {"nested", {{"a", {1, 2}}}}};
    EXPECT_EQ(written(details), details.dump());
    const TraceFields mixed{{"pos", ordered_json::array({1.5, 2})}, {"rgba", ordered_json()}};
    EXPECT_EQ(written(mixed), R"({"pos":[1.5,2],"rgba":null})");
}

}  // namespace
}  // namespace al
