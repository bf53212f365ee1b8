// Scene data: every fault in a scene file gives one message naming the file and the JSON path
// of the offending value; good data lands in SceneData as written; a refused scene leaves the
// running game where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <typeinfo>

#include "core/json_text.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// A controller with one field of each kind and one button handler.
struct Probe : Behaviour {
    static constexpr std::string_view kType = "Probe";
    // The defaults differ from the values kStation writes into its first Probe (7, 2.5, true and
    // "hello"), so a test can tell a field that was set from one that was left alone.
    int count = 0;
    float speed = 1;
    bool loud = false;
    std::string label = "none";

    // The names given here are the keys a scene may write under "fields", and the type of each
    // member decides what JSON is accepted. That is why 1.5 is refused for count while speed takes
    // 2.5. A key that is not visited here, such as "cout", is reported as a field Probe does not
    // have.
    void fields(FieldVisitor& v) override {
        v.field("count", count);
        v.field("speed", speed);
        v.field("loud", loud);
        v.field("label", label);
    }
    // The body is empty because these tests never press a button: what matters is that a behaviour
    // with a method of this name exists when button handlers and named calls are looked up.
    void onNext() {}
    MethodTable methods() const override {
        // Listing onNext here is what lets a scene refer to it by name. Without the entry every
        // good button in these scenes would be refused as having an unknown handler.
        static const Method table[] = {AL_METHOD(Probe, onNext)};
        return table;
    }
};

// Returns a fresh registry that knows just Probe, so a scene naming another type, such as "Prob",
// meets the unknown type fault.
BehaviourRegistry probeRegistry() {
    BehaviourRegistry r;
    r.add<Probe>();
    return r;
}

SceneResult parse(std::string_view text) {
    // Built on the first call and then shared by the later ones. It is const and parsing only
    // looks types up in it, so one case cannot affect the next.
    static const BehaviourRegistry registry = probeRegistry();
    // The file name is just a label for the messages here: the text comes from the caller and no
    // file of that name is read. The expected messages below repeat it, so the two must change
    // together.
    return parseScene(text, "scene03.json", registry);
}

// ---- Faults ----------------------------------------------------------------------------

TEST(SceneData, InvalidJsonNamesFileLineAndColumn) {
    // The third line is four spaces, then {"name": }. The brace opens at column 5, the key fills 6
    // to 11, the colon is at 12 and a space at 13, so the closing brace found in place of a value
    // is at column 14. Lines and columns both count from 1.
    const SceneResult r = parse("{\n  \"objects\": [\n    {\"name\": }\n  ]\n}");
    EXPECT_FALSE(r.data);
    EXPECT_TRUE(r.error.starts_with("scene03.json: not valid JSON: ")) << r.error;
    EXPECT_NE(r.error.find("line 3, column 14"), std::string::npos) << r.error;

    // Empty text is a JSON fault too, not a scene without objects.
    const SceneResult empty = parse("");
    EXPECT_FALSE(empty.data);
    EXPECT_TRUE(empty.error.starts_with("scene03.json: not valid JSON: ")) << empty.error;
}

struct FaultCase {
    const char* what;
    // Owned as a string because most texts are put together by the helpers below, whose results
    // are temporaries.
    std::string text;
    // Not owned: the characters must live as long as the table. Literals do, and a computed
    // message has to be kept in an object of its own, as kFieldsDeep is.
    const char* message;  // after "scene03.json: "
};

// A scene of these objects (the inside of the "objects" array).
std::string objects(std::string_view list) {
    // The first object in the list gets the path /objects/0. The list is pasted in as it stands,
    // so it needs its own commas between objects and none at the end.
    return R"({"name": "station", "objects": [)" + std::string(list) + "]}";
}
// The same after a controller object "Scene" whose Probe has the handler "onNext".
std::string withController(std::string_view list) {
    // The controller takes index 0, so the first object of the list is reported as /objects/1 and
    // the second as /objects/2. The comma is always written, so the list must hold at least one
    // object.
    return objects(R"({"name": "Scene", "behaviours": [{"type": "Probe"}]}, )" + std::string(list));
}

// Each message is compared whole, so the path matters as much as the words. A missing key is
// mostly reported at the object that lacks it, as there is no value to point at: a sprite without
// an image gives /objects/0/sprite. A clip without frames is the exception and is reported at the
// path its frames would have. For parents, the object holding the bad link is named: in
// "grandparent not found" a has a good link to b, so the fault is at index 1. In a loop it is the
// first object on it, so x at index 0 is passed over.
const FaultCase kFaults[] = {
    {"top level not an object", R"([1, 2])", "/: expected an object, got array"},
    {"unknown top-level key", R"({"objects": [], "nmae": "x"})", "/nmae: unknown key \"nmae\""},
    {"no objects", R"({"name": "station"})", "/: a scene needs \"objects\""},
    {"objects not an array", R"({"objects": {"name": "a"}})",
     "/objects: expected an array of objects, got object"},
    {"object not an object", objects(R"({"name": "a"}, 5)"),
     "/objects/1: expected an object, got integer"},
    {"object without name", objects(R"({"name": "a"}, {"tag": "b"})"),
     "/objects/1: an object needs \"name\""},
    {"empty name", objects(R"({"name": ""})"), "/objects/0/name: the name is empty"},
    {"name not a string", objects(R"({"name": 7})"),
     "/objects/0/name: expected a string, got integer"},
    {"duplicate name", objects(R"({"name": "a"}, {"name": "b"}, {"name": "a"})"),
     "/objects/2/name: another object is already named \"a\" (/objects/0)"},
    {"typo in a key", objects(R"({"name": "a", "positon": [0, 0, 0]})"),
     "/objects/0/positon: unknown key \"positon\""},
    {"typo in a component key",
     objects(R"({"name": "a", "sprite": {"image": "a", "tnit": [1, 1, 1, 1]}})"),
     "/objects/0/sprite/tnit: unknown key \"tnit\""},
    {"position as text", objects(R"({"name": "a", "position": "0,0,0"})"),
     "/objects/0/position: expected an array of 3 numbers, got string"},
    {"image as number", objects(R"({"name": "a", "sprite": {"image": 5}})"),
     "/objects/0/sprite/image: expected a string, got integer"},
    {"sprite without image", objects(R"({"name": "a", "sprite": {"order": 1}})"),
     "/objects/0/sprite: a sprite needs \"image\""},
    // A picture or sound is named inside its folder: nothing may climb out of it.
    {"image climbing out", objects(R"({"name": "a", "sprite": {"image": "../../etc/x"}})"),
     "/objects/0/sprite/image: the image name \"../../etc/x\" climbs out of sprites/"},
    {"image climbing out midway",
     objects(R"({"name": "a", "imageView": {"image": "ui/..\\..\\x"}})"),
     "/objects/0/imageView/image: the image name \"ui/..\\..\\x\" climbs out of sprites/"},
    {"absolute image", objects(R"({"name": "a", "particles": {"image": "/tmp/x"}})"),
     "/objects/0/particles/image: the image name \"/tmp/x\" is absolute, not a name inside "
     "sprites/"},
    {"frame climbing out",
     objects(R"({"name": "a", "animator": {"clips": {"idle": {"frames": ["ok", ".."]}}}})"),
     "/objects/0/animator/clips/idle/frames/1: the image name \"..\" climbs out of sprites/"},
    {"sound climbing out", objects(R"({"name": "a", "sound": {"clip": "../x"}})"),
     "/objects/0/sound/clip: the sound name \"../x\" climbs out of sounds/"},
    {"order as fraction", objects(R"({"name": "a", "sprite": {"image": "a", "order": 1.5}})"),
     "/objects/0/sprite/order: expected an integer, got number"},
    {"active as number", objects(R"({"name": "a", "active": 1})"),
     "/objects/0/active: expected true or false, got integer"},
    {"short scale", objects(R"({"name": "a", "scale": [1, 1]})"),
     "/objects/0/scale: expected an array of 3 numbers, got 2 values"},
    {"long tint", objects(R"({"name": "a", "sprite": {"image": "a", "tint": [1, 1, 1, 1, 1]}})"),
     "/objects/0/sprite/tint: expected an array of 4 numbers, got 5 values"},
    {"text in a vector", objects(R"({"name": "a", "rotation": [0, "90", 0]})"),
     "/objects/0/rotation/1: expected a number, got string"},
    {"negative size", objects(R"({"name": "a", "sprite": {"image": "a", "size": [2, -1]}})"),
     "/objects/0/sprite/size: a size cannot be negative"},
    {"colour above 1",
     objects(R"({"name": "a", "sprite": {"image": "a", "tint": [1, 0.5, 1.5, 1]}})"),
     "/objects/0/sprite/tint/2: a colour value must lie in 0..1"},
    {"colour below 0", objects(R"({"name": "a", "text": {"colour": [-0.1, 0, 0, 1]}})"),
     "/objects/0/text/colour/0: a colour value must lie in 0..1"},
    {"behaviours not an array", objects(R"({"name": "a", "behaviours": {"type": "Probe"}})"),
     "/objects/0/behaviours: expected an array of behaviours, got object"},
    {"behaviour without type", objects(R"({"name": "a", "behaviours": [{"fields": {}}]})"),
     "/objects/0/behaviours/0: a behaviour needs \"type\""},
    {"unknown behaviour type",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe"}, {"type": "Prob"}]})"),
     "/objects/0/behaviours/1/type: unknown behaviour type \"Prob\""},
    {"typo in a behaviour key",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "feilds": {}}]})"),
     "/objects/0/behaviours/0/feilds: unknown key \"feilds\""},
    {"fields not an object",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": [1]}]})"),
     "/objects/0/behaviours/0/fields: expected an object, got array"},
    {"unknown behaviour field",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": {"cout": 3}}]})"),
     "/objects/0/behaviours/0/fields/cout: Probe has no field \"cout\""},
    {"int field given a fraction",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": {"count": 1.5}}]})"),
     "/objects/0/behaviours/0/fields/count: expected an integer, got number"},
    {"float field given text",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": {"speed": "fast"}}]})"),
     "/objects/0/behaviours/0/fields/speed: expected a number, got string"},
    {"bool field given a number",
     objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": {"loud": 1}}]})"),
     "/objects/0/behaviours/0/fields/loud: expected true or false, got integer"},
    {"string field given a number", objects(R"({"name": "b"},
                {"name": "a", "behaviours": [{"type": "Probe", "fields": {"label": 3}}]})"),
     "/objects/1/behaviours/0/fields/label: expected a string, got integer"},
    {"unknown button handler",
     withController(R"({"name": "btn", "collider": {}, "button": {"handler": "onNxt"}})"),
     "/objects/1/button/handler: unknown handler \"onNxt\": no behaviour in this scene has it"},
    {"handler not on the named target",
     withController(
         R"({"name": "btn", "collider": {}, "button": {"handler": "onNxt", "target": "Scene"}})"),
     "/objects/1/button/handler: unknown handler \"onNxt\": no behaviour of \"Scene\" has it"},
    {"button target not found",
     withController(
         R"({"name": "btn", "collider": {}, "button": {"handler": "onNext", "target": "Scen"}})"),
     "/objects/1/button/target: no object named \"Scen\" in this scene"},
    {"handler on two objects",
     withController(R"({"name": "Other", "behaviours": [{"type": "Probe"}]},
                        {"name": "btn", "collider": {}, "button": {"handler": "onNext"}})"),
     "/objects/2/button/handler: handler \"onNext\" is on \"Scene\" and \"Other\": name a "
     "\"target\""},
    {"button without handler", withController(R"({"name": "btn", "collider": {}, "button": {}})"),
     "/objects/1/button: a button needs \"handler\""},
    {"button without collider",
     withController(
         R"({"name": "btn", "sprite": {"image": "b"}, "button": {"handler": "onNext"}})"),
     "/objects/1/button: a button needs a \"collider\" to be pressed"},
    {"parent not found", objects(R"({"name": "a"}, {"name": "b", "parent": "c"})"),
     "/objects/1/parent: no object named \"c\" in this scene"},
    {"grandparent not found",
     objects(R"({"name": "a", "parent": "b"}, {"name": "b", "parent": "c"})"),
     "/objects/1/parent: no object named \"c\" in this scene"},
    {"own parent", objects(R"({"name": "a", "parent": "a"})"),
     "/objects/0/parent: the parents form a loop"},
    {"parent loop",
     objects(R"({"name": "x"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "a"})"),
     "/objects/1/parent: the parents form a loop"},
    {"animator default clip not found", objects(R"({"name": "a",
                 "animator": {"clips": {"idle": {"frames": ["a1", "a2"]}}, "default": "walk"}})"),
     "/objects/0/animator/default: no clip named \"walk\""},
    {"animator clip without frames",
     objects(R"({"name": "a", "animator": {"clips": {"idle": {"fps": 5}}}})"),
     "/objects/0/animator/clips/idle/frames: expected a non-empty array of image names"},
    {"animator clip with zero fps",
     objects(R"({"name": "a", "animator": {"clips": {"idle": {"frames": ["a1"], "fps": 0}}}})"),
     "/objects/0/animator/clips/idle/fps: must be above 0"},
};

TEST(SceneData, EachFaultNamesFileAndPath) {
    for (const FaultCase& c : kFaults) {
        // All cases run inside one test, so the trace is what tells which row of the table a
        // failure belongs to.
        SCOPED_TRACE(c.what);
        const SceneResult r = parse(c.text);
        EXPECT_FALSE(r.data);
        // Equality, not a search for a part of the text, also proves that a single message is
        // given, with nothing before or after it.
        EXPECT_EQ(r.error, std::string("scene03.json: ") + c.message);
    }
}

// Values a broken or hostile file may hold: each is refused with the file and the path, and
// an integer out of range is named with its range rather than wrapped first.
std::string nested(std::size_t depth) {
    // Opens all the arrays and then closes them, so nested(3) is [[[]]]. The text is valid JSON at
    // any depth, which leaves the depth limit as the sole reason to refuse it.
    return std::string(depth, '[') + std::string(depth, ']');
}
// Wraps the inside of a "fields" object for one Probe, the first behaviour of the first object, so
// a fault in count has the path /objects/0/behaviours/0/fields/count.
std::string fields(std::string_view body) {
    return objects(R"({"name": "a", "behaviours": [{"type": "Probe", "fields": {)" +
                   std::string(body) + "}}]}");
}
// Wraps the inside of a "particles" object on the first object, so paths begin with
// /objects/0/particles. With no sprite beside it, the emitter is checked by itself.
std::string emitter(std::string_view body) {
    return objects(R"({"name": "a", "particles": {)" + std::string(body) + "}}");
}
// The path of the first array that lies too deep. The top object is level 1, "objects" 2, the
// object 3, "behaviours" 4, the behaviour 5, "fields" 6, and the outermost array in count 7. With
// the limit at 64 the loop runs for i from 1 to 58 and adds 58 steps of /0, and 7 + 58 is 65, the
// first level over the limit.
const std::string kFieldsDeep = "/objects/0/behaviours/0/fields/count" + [] {
    std::string p;
    for (std::size_t i = 1; i < kMaxJsonDepth - 5; ++i) p += "/0";
    return p;
}() + ": nested deeper than 64 levels";

// This table must stay below kFieldsDeep: objects at namespace scope in one file are initialised
// in order, and two rows take a pointer into that string. Several integers are chosen because they
// would look harmless once wrapped: 4294967296 cut to 32 bits is 0, which lies inside the 0 to
// 1000 allowed for a burst. The number checks go from wide to narrow: 1e999 fails as a double,
// 1e300 fits a double but not a float, and a rate of 1e11 fits a float but breaks the emitter's
// own bound. So a rate of 1e308 gets the float message, not the one about 1000.
const FaultCase kHostile[] = {
    {"fields nested 10,000 deep", fields("\"count\": " + nested(10'000)), kFieldsDeep.c_str()},
    {"fields nested 1,000,000 deep", fields("\"count\": " + nested(1'000'000)),
     kFieldsDeep.c_str()},
    {"object nested deep", "{\"objects\": [{\"name\": " + nested(100) + "}]}",
     "/objects/0/name/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
     "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 64 levels"},
    {"number beyond a double", objects(R"({"name": "a", "position": [0, 1e999, 0]})"),
     "/objects/0/position/1: the number 1e999 is beyond the range of a double"},
    {"integer beyond a double", fields("\"count\": 1" + std::string(400, '0')),
     "/objects/0/behaviours/0/fields/count: the number 1000000000000000000000000000000000000000..."
     " is beyond the range of a double"},
    {"number beyond a float", objects(R"({"name": "a", "scale": [1, 1, 1e300]})"),
     "/objects/0/scale/2: the number 1e+300 is beyond the range of a float"},
    {"order of 2^64 - 1",
     objects(R"({"name": "a", "sprite": {"image": "a", "order": 18446744073709551615}})"),
     "/objects/0/sprite/order: expected an integer from -32768 to 32767, got "
     "18446744073709551615"},
    {"order below its range", objects(R"({"name": "a", "text": {"order": -40000}})"),
     "/objects/0/text/order: expected an integer from -32768 to 32767, got -40000"},
    {"int field of 2^32", fields(R"("count": 4294967296)"),
     "/objects/0/behaviours/0/fields/count: expected an integer from -2147483648 to 2147483647, "
     "got 4294967296"},
    {"int field below int", fields(R"("count": -2147483649)"),
     "/objects/0/behaviours/0/fields/count: expected an integer from -2147483648 to 2147483647, "
     "got -2147483649"},
    {"burst of 2^31", emitter(R"("burst": 2147483648)"),
     "/objects/0/particles/burst: expected an integer from 0 to 1000, got 2147483648"},
    {"burst of 2^31 - 1", emitter(R"("burst": 2147483647)"),
     "/objects/0/particles/burst: expected an integer from 0 to 1000, got 2147483647"},
    {"burst of 2^32", emitter(R"("burst": 4294967296)"),
     "/objects/0/particles/burst: expected an integer from 0 to 1000, got 4294967296"},
    {"negative burst", emitter(R"("burst": -1)"),
     "/objects/0/particles/burst: expected an integer from 0 to 1000, got -1"},
    {"rate of 1e11", emitter(R"("rate": 1e11)"),
     "/objects/0/particles/rate: expected a number from 0 to 1000, got 100000000000.0"},
    {"rate of 1e7", emitter(R"("rate": 1e7)"),
     "/objects/0/particles/rate: expected a number from 0 to 1000, got 10000000.0"},
    {"rate of 1e308", emitter(R"("rate": 1e308)"),
     "/objects/0/particles/rate: the number 1e+308 is beyond the range of a float"},
    {"long lifetime", emitter(R"("lifetime": 31)"),
     "/objects/0/particles/lifetime: expected a number from 0 to 30, got 31"},
    {"zero lifetime", emitter(R"("lifetime": 0)"),
     "/objects/0/particles/lifetime: must be above 0"},
    {"long duration", emitter(R"("duration": 1e6)"),
     "/objects/0/particles/duration: expected a number from 0 to 600, got 1000000.0"},
    {"fast particles", emitter(R"("speed": 101)"),
     "/objects/0/particles/speed: expected a number from 0 to 100, got 101"},
    {"wide spread", emitter(R"("spread": 720)"),
     "/objects/0/particles/spread: expected a number from 0 to 360, got 720"},
    {"direction far round", emitter(R"("direction": -400)"),
     "/objects/0/particles/direction: expected a number from -360 to 360, got -400"},
    {"strong gravity", emitter(R"("gravity": -1e4)"),
     "/objects/0/particles/gravity: expected a number from -1000 to 1000, got -10000.0"},
    {"huge particles", emitter(R"("size": 11)"),
     "/objects/0/particles/size: expected a number from 0 to 10, got 11"},
};

TEST(SceneData, HostileValuesAreRefusedWithFileAndPath) {
    for (const FaultCase& c : kHostile) {
        SCOPED_TRACE(c.what);
        // For the row nested a million deep, coming back from this call at all is part of the
        // check: a parser that recursed once for each bracket could run out of stack before it had
        // a message to give.
        const SceneResult r = parse(c.text);
        EXPECT_FALSE(r.data);
        EXPECT_EQ(r.error, std::string("scene03.json: ") + c.message);
    }
}

// The bounds take what the shipped scenes use and their edges.
TEST(SceneData, EmitterBoundsAreInclusive) {
    // Each bounded value sits exactly on an edge, so a bound written as a strict comparison would
    // refuse the scene. Direction is at its lower edge, -360, and the others are at their upper
    // ones. The rows of kHostile go past the same edges, such as 31 for a lifetime of at most 30.
    const SceneResult r = parse(emitter(
        R"("burst": 1000, "rate": 1000, "lifetime": 30, "duration": 600, "speed": 100,
           "spread": 360, "direction": -360, "gravity": 1000, "size": 10, "order": 32767)"));
    // Fatal on purpose, because the next lines read through r.data. The parser's message is
    // printed to show which bound refused the value.
    ASSERT_TRUE(r.data) << r.error;
    const EmitterSettings& s = r.data->objects[0].particles->settings;
    EXPECT_EQ(s.burst, 1000);
    EXPECT_EQ(s.ratePerSecond, 1000);
    // The order is written inside "particles" but lands in the object's renderer, as it does for a
    // sprite.
    EXPECT_EQ(r.data->objects[0].renderer->sortingOrder, 32767);
}

// ---- Good data -------------------------------------------------------------------------

constexpr const char* kStation = R"({"name": "station", "objects": [
    {"name": "Scene", "behaviours": [
        {"type": "Probe", "fields": {"count": 7, "speed": 2.5, "loud": true, "label": "hello"}},
        {"type": "Probe", "fields": {"count": 2}}]},
    {"name": "panel", "tag": "Station",
     "position": [1, 2, 0], "rotation": [0, 0, 45], "scale": [2, 3, 1]},
    {"name": "next", "parent": "panel", "position": [6, -3, 0.5],
     "collider": {},
     "sprite": {"image": "next", "size": [2, 1], "tint": [1, 0.5, 0.25, 1], "order": 5,
                "visible": false},
     "button": {"handler": "onNext"}},
    {"name": "box", "active": false,
     "collider": {"size": [3, 4], "offset": [0.5, -1], "trigger": true, "enabled": false}},
    {"name": "plain", "collider": {}},
    {"name": "walker", "animator": {"clips": {
        "idle": {"frames": ["w0"]}, "walk": {"frames": ["w1", "w2"], "fps": 12, "loop": false}},
        "default": "walk"}}
]})";

TEST(SceneData, GoodSceneValuesLand) {
    const SceneResult r = parse(kStation);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(r.error, "");
    const SceneData& s = *r.data;
    EXPECT_EQ(s.file, "scene03.json");
    // The checks below find the objects by index, so they rely on the scene's objects being kept
    // in the order they are written.
    ASSERT_EQ(s.objects.size(), 6u);

    const ObjectData& panel = s.objects[1];
    EXPECT_EQ(panel.name, "panel");
    EXPECT_EQ(panel.tag, "Station");
    EXPECT_TRUE(panel.active);
    EXPECT_EQ(panel.position, (Vec3{1, 2, 0}));
    EXPECT_EQ(panel.rotation, (Vec3{0, 0, 45}));
    EXPECT_EQ(panel.scale, (Vec3{2, 3, 1}));
    // A component that the scene does not mention stays empty rather than being filled with
    // defaults.
    EXPECT_FALSE(panel.sprite);
    EXPECT_FALSE(panel.collider);

    const ObjectData& next = s.objects[2];
    // This object writes neither a tag nor a scale, so both come from the defaults: "Untagged"
    // here and a scale of 1 on each axis below.
    EXPECT_EQ(next.tag, "Untagged");
    // The parent is kept as the name written in the file, not as an index or a pointer.
    EXPECT_EQ(next.parent, "panel");
    EXPECT_EQ(next.position, (Vec3{6, -3, 0.5f}));
    EXPECT_EQ(next.scale, (Vec3{1, 1, 1}));
    ASSERT_TRUE(next.sprite && next.renderer);
    EXPECT_EQ(next.sprite->image, "next");
    // The fractions in this scene that are compared exactly, such as 0.5, 0.25 and 2.5, have exact
    // binary forms, so no tolerance is needed.
    EXPECT_EQ(next.sprite->tint, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(next.renderer->sortingOrder, 5);
    EXPECT_FALSE(next.renderer->visible);
    // The size is written in the sprite, yet it is held by the renderer along with the order and
    // the visible flag. The sprite itself keeps the image and the tint.
    EXPECT_EQ(next.renderer->size, (Vec2{2, 1}));
    // The collider fits the picture even when written before the sprite.
    ASSERT_TRUE(next.collider);
    EXPECT_EQ(next.collider->size, (Vec2{2, 1}));
    EXPECT_TRUE(next.collider->enabled);
    EXPECT_FALSE(next.collider->isTrigger);
    // A button without a target is bound to the object whose behaviour has the handler.
    ASSERT_TRUE(next.button);
    EXPECT_EQ(next.button->handler, "onNext");
    EXPECT_EQ(next.button->target, "Scene");
    EXPECT_TRUE(next.button->enabled);

    const ObjectData& box = s.objects[3];
    // The object and its collider are switched off separately, and both flags are false in the
    // text, so each has to be read from its own key.
    EXPECT_FALSE(box.active);
    ASSERT_TRUE(box.collider);
    EXPECT_EQ(box.collider->size, (Vec2{3, 4}));
    EXPECT_EQ(box.collider->offset, (Vec2{0.5f, -1}));
    EXPECT_TRUE(box.collider->isTrigger);
    EXPECT_FALSE(box.collider->enabled);
    ASSERT_TRUE(s.objects[4].collider);
    // With neither a size nor a picture to fit, the collider falls back to 1 by 1.
    EXPECT_EQ(s.objects[4].collider->size, (Vec2{1, 1}));

    const ObjectData& walker = s.objects[5];
    ASSERT_TRUE(walker.animator);
    EXPECT_EQ(walker.animator->defaultClip, "walk");
    ASSERT_EQ(walker.animator->clips.size(), 2u);
    const AnimationClip& walk = walker.animator->clips.at("walk");
    EXPECT_EQ(walk.frames, (std::vector<std::string>{"w1", "w2"}));
    // Walk writes its own rate and turns looping off. Idle leaves both keys out, and the check on
    // it below shows that a clip loops unless told otherwise.
    EXPECT_EQ(walk.framesPerSecond, 12);
    EXPECT_FALSE(walk.loop);
    EXPECT_TRUE(walker.animator->clips.at("idle").loop);
}

TEST(SceneData, BehaviourFieldsApplyAndUnsetFieldsKeepDefaults) {
    const SceneResult r = parse(kStation);
    ASSERT_TRUE(r.data) << r.error;
    const auto& behaviours = r.data->objects[0].behaviours;
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_EQ(behaviours[0].type, "Probe");
    // Each behaviour carries its own JSON path, counted from 0 within its object, so a later
    // message about it can still point into the file.
    EXPECT_EQ(behaviours[1].path, "/objects/0/behaviours/1");

    Probe full;
    // Parsing leaves the fields as data, and this call writes them into a behaviour that already
    // exists. The second Probe in the scene sets count alone, which gives the partial case below.
    applyFields(full, behaviours[0].fields);
    EXPECT_EQ(full.count, 7);
    EXPECT_EQ(full.speed, 2.5f);
    EXPECT_TRUE(full.loud);
    EXPECT_EQ(full.label, "hello");

    // A new object, so the values set on the first one cannot pass for defaults. Count becomes 2,
    // while speed, loud and label must still hold what the constructor gave them.
    Probe partial;
    applyFields(partial, behaviours[1].fields);
    EXPECT_EQ(partial.count, 2);
    EXPECT_EQ(partial.speed, 1.0f);
    EXPECT_FALSE(partial.loud);
    EXPECT_EQ(partial.label, "none");
}

// ---- Calls by name that behaviours declare ---------------------------------------------

// A part that calls `handler` on its `controller` by name, as the drag behaviour does.
struct Caller : Behaviour {
    static constexpr std::string_view kType = "Caller";
    // These defaults count as real values: a scene that writes neither field still makes the call,
    // and it is checked as if "Scene" and "onNext" had been written.
    std::string controller = "Scene";
    std::string handler = "onNext";

    void fields(FieldVisitor& v) override {
        v.field("controller", controller);
        v.field("handler", handler);
    }
    void namedCalls(NamedCallList& calls) const override {
        // Each call gives the name of a field next to its value, first for the target and then for
        // the handler. The values are what is looked up in the scene. The names end the path in
        // the message, so a bad target is reported at fields/controller and a bad handler at
        // fields/handler. A field name here must match the one given in fields() above, or the
        // message would point at a key that does not exist.
        calls.push_back({"controller", controller, "handler", handler});
    }
};

TEST(SceneData, CallsByNameAreCheckedAgainstTheScene) {
    BehaviourRegistry registry;
    registry.add<Probe>().add<Caller>();
    // A controller "Scene_6" with onNext, a plain object, then the caller with these fields.
    auto scene = [](std::string_view fields) {
        // The caller is the second behaviour of the third object, hence /objects/2/behaviours/1 in
        // the messages. The Probe beside it also has onNext, and so does "Scene_6". When the
        // controller is "a", which has no behaviours, the call must therefore be refused although
        // the handler exists elsewhere, even on the caller's own object.
        return objects(R"({"name": "Scene_6", "behaviours": [{"type": "Probe"}]}, {"name": "a"},
            {"name": "part", "behaviours": [{"type": "Probe"}, {"type": "Caller", "fields": )" +
                       std::string(fields) + "}]}");
    };
    struct Case {
        const char* fields;
        const char* error;  // "" when the scene is good
    } cases[] = {
        {R"({"controller": "Scene_6"})", ""},
        {R"({"controller": "Scene_6", "handler": "part9"})",
         "scene07.json: /objects/2/behaviours/1/fields/handler: unknown handler \"part9\": no "
         "behaviour of \"Scene_6\" has it"},
        {R"({"controller": "a"})",
         "scene07.json: /objects/2/behaviours/1/fields/handler: unknown handler \"onNext\": no "
         "behaviour of \"a\" has it"},
        // The default target, not written in the file, is reported where it would be.
        {R"({})",
         "scene07.json: /objects/2/behaviours/1/fields/controller: no object named \"Scene\" in "
         "this scene"},
        // Field types are checked before the calls they make.
        {R"({"controller": 6})",
         "scene07.json: /objects/2/behaviours/1/fields/controller: expected a string, got "
         "integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const SceneResult r = parseScene(scene(c.fields), "scene07.json", registry);
        EXPECT_EQ(r.error, c.error);
        // Data and error must agree: a scene is present exactly when the expected message is
        // empty. This catches a parser that reports a fault but still hands over what it had read.
        EXPECT_EQ(r.data.has_value(), *c.error == '\0');
    }
}

// ---- The registry ----------------------------------------------------------------------

struct ProbeCopy : Behaviour {
    // A different class under the same name as Probe. It has no fields or methods because the
    // clash must be found when it is registered, before any object is made.
    static constexpr std::string_view kType = "Probe";
};

TEST(BehaviourRegistry, NameRegisteredTwiceIsRefused) {
    BehaviourRegistry registry;
    registry.add<Probe>();
    try {
        registry.add<ProbeCopy>();
        // Reached if the second add does not throw. The failure is recorded and the test goes on,
        // so the checks after it still show what the registry holds.
        ADD_FAILURE() << "a second class under the name \"Probe\" was taken";
    } catch (const std::logic_error& e) {
        // The message names both classes, so whoever reads it can find the two places. The
        // expected text contains the anonymous namespace as the compiler spells it, and moving
        // either class to another namespace changes it.
        EXPECT_STREQ(e.what(),
                     "behaviour type \"Probe\" registered twice (al::(anonymous namespace)::Probe "
                     "and al::(anonymous namespace)::ProbeCopy): give each class its own kType and "
                     "list it once");
    }
    EXPECT_THROW(registry.add<Probe>(), std::logic_error);  // the same class listed twice
    // The first registration stands.
    ASSERT_EQ(registry.size(), 1u);
    // The entry must still be for Probe itself, in its recorded type and in what make() builds. A
    // registry that stored the new class before noticing the clash would fail one of these.
    EXPECT_EQ(*registry.find("Probe")->cppType, typeid(Probe));
    // The object made here is a temporary that lives until the end of the statement, so the
    // pointer may be tested for null but not kept.
    EXPECT_NE(dynamic_cast<Probe*>(registry.find("Probe")->make().get()), nullptr);
}

// ---- The library -----------------------------------------------------------------------

constexpr const char* kNameless = R"({"objects": [{"tag": "a"}]})";

TEST(SceneLibrary, FaultySceneIsRefusedWithItsMessage) {
    const BehaviourRegistry registry = probeRegistry();
    // The folder does not exist, so the scenes in this test can come from setText alone.
    SceneLibrary lib("/nonexistent-scenes", registry);
    lib.setText(3, kNameless);
    std::string error;
    EXPECT_EQ(lib.get(3, error), nullptr);
    // The library adds the scene's number to the parser's message. As the file names the tests
    // expect show, the index is padded to two digits, so 3 becomes scene03.json.
    EXPECT_EQ(error, "scene03.json: /objects/0: an object needs \"name\"; scene 3 refused");

    // Setting the text again after a refusal must replace both the text and the verdict, or the
    // good scene would be refused as well.
    lib.setText(3, kStation);
    // Emptied so that the check for an empty message below tests the second call and not what the
    // first one left behind.
    error.clear();
    const SceneData* data = lib.get(3, error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(data->objects.size(), 6u);
    // The same address as before, so the second call returns the stored scene instead of parsing
    // the text into a new one.
    EXPECT_EQ(lib.get(3, error), data);  // read once
}

TEST(SceneLibrary, MissingIndexHasNoSceneData) {
    const BehaviourRegistry registry = probeRegistry();
    SceneLibrary lib("/nonexistent-scenes", registry);
    std::string error;
    EXPECT_EQ(lib.get(7, error), nullptr);
    // A missing scene has its own message, with the full path that was tried, because there is no
    // JSON path to name.
    EXPECT_EQ(error,
              "scene 7 has no scene data (/nonexistent-scenes/scene07.json not found); "
              "staying in the current scene");
    EXPECT_EQ(SceneLibrary::fileName(12), "scene12.json");
}

TEST(SceneLibrary, MendedFileIsReadAgain) {
    // The clock's tick count makes the folder's name differ from run to run, so files left by an
    // earlier run are not picked up by this one.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("al_scene_library_" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // library finds a complete file. Opening it again empties the file first, so nothing of the
    // faulty text remains under the good one.
    auto write = [&](const char* text) { std::ofstream(dir / "scene02.json") << text; };
    const BehaviourRegistry registry = probeRegistry();
    SceneLibrary lib(dir, registry);

    write(kNameless);
    std::string error;
    EXPECT_EQ(lib.get(2, error), nullptr);
    EXPECT_EQ(error, "scene02.json: /objects/0: an object needs \"name\"; scene 2 refused");

    write(kStation);
    error.clear();
    // Nothing tells the library that the file has changed. It must read it again by itself, which
    // means that a refusal is not remembered in the way a good scene is.
    const SceneData* data = lib.get(2, error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(data->file, "scene02.json");
    std::filesystem::remove_all(dir);
}

// ---- Refused loads in a running world --------------------------------------------------

TEST(SceneLibrary, RefusedLoadKeepsTheCurrentScene) {
    // One case for each way a load can fail: a scene that breaks the rules, a number that cannot
    // be held, and an index with neither text nor file.
    struct Case {
        int index;
        const char* error;
    } cases[] = {
        {2, "scene02.json: /objects/0: an object needs \"name\"; scene 2 refused"},
        {3,
         "scene03.json: /objects/0/position/0: the number 1e999 is beyond the range of a "
         "double; scene 3 refused"},
        {9,
         "scene 9 has no scene data (/nonexistent-scenes/scene09.json not found); "
         "staying in the current scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case gets its own world, so the counts of errors and loads below start from
        // nothing.
        TestWorld tw;
        // This has to come before the launch, since the starting scene names Probe and would be
        // refused without it.
        tw.registry.add<Probe>();
        tw.scene(0, kStation);
        tw.scene(1, R"({"objects": [{"name": "one"}]})");
        tw.scene(2, kNameless);
        tw.scene(3, R"({"objects": [{"name": "far", "position": [1e999, 0, 0]}]})");
        World& w = tw.launch(0);
        tw.frames(1);

        w.loadScene(c.index);
        tw.frames(1);
        // Comparing the whole list shows that the refused load gave this one message and that
        // neither the launch nor the first frame gave another.
        EXPECT_EQ(tw.errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(w.currentSceneIndex(), 0);
        // Objects of the first scene are looked up as well as its index, since a load that cleared
        // the world before finding the fault could leave the index at 0 and the scene empty.
        EXPECT_NE(w.findObject("next"), nullptr);
        EXPECT_NE(w.findObject("Scene"), nullptr);
        // The one load in the trace is the launch itself: a refused scene must not be traced as
        // loaded.
        EXPECT_EQ(tw.trace.of("load").size(), 1u);
        tw.frames(3);
        EXPECT_EQ(tw.errors().size(), 1u);  // refused once, not again every frame

        // The world still loads a good scene afterwards.
        w.loadScene(1);
        tw.frames(1);
        EXPECT_EQ(w.currentSceneIndex(), 1);
        EXPECT_NE(w.findObject("one"), nullptr);
        // "next" belonged to the first scene, so its absence shows that the good load replaced the
        // old objects instead of adding to them.
        EXPECT_EQ(w.findObject("next"), nullptr);
    }
}

}  // namespace
}  // namespace al
