// The verbs on their handles: each one fails by the failure rule on a missing object or
// component, naming the line that made the handle, and each writes its one trace event.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/object_ref.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using nlohmann::ordered_json;
using test::TestWorld;

// Overrides no hook, so attaching it has no effect of its own. Its kType is the text that shows up
// outside: "Probe" in the attach event and in the error "\"full\" has no Probe".
struct Probe : Behaviour {
    static constexpr std::string_view kType = "Probe";
};

// One verb: `call` makes its handle on `name` on the row's own line (`line`); `needs` is the
// component whose absence it reports (nullptr: it needs none); `event` the fields of the one
// trace event it writes (null: it writes none).
struct Verb {
    const char* what;
    int line;
    // The rows' lambdas capture nothing, so they convert to a plain function pointer. World and
    // name come in as arguments, which lets the same row run on "ghost", "bare" and "full".
    void (*call)(World&, std::string_view name);
    const char* needs;
    // Lists only the fields to compare; an event may carry others. The object's name is left out
    // because it depends on the call, and the test checks it separately.
    ordered_json event;
};

// The tests on "bare" and "full" run the rows top to bottom on one object with no frame in
// between, so state carries over. The destroyed object is still found by the rows after the first,
// and the collider row comes before the one that removes the collider. A new row has to work with
// what the rows above it leave behind.
const Verb kVerbs[] = {
    // clang-format off
    {"destroy", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).destroy(); }, nullptr, {{"ev", "destroy"}}},
    {"parent", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).parent(ObjectRef(w, "frame")); }, nullptr, {{"ev", "parent"}, {"parent", "frame"}}},
    {"localScale", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).localScale({2, 3, 1}); }, nullptr, {{"ev", "set"}, {"what", "localScale"}, {"value", {2, 3, 1}}}},
    {"position", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).position({1, 2, 0}); }, nullptr, nullptr},
    {"turn", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).turn({0, 0, 5}); }, nullptr, {{"ev", "set"}, {"what", "turn"}, {"value", {0, 0, 5}}}},
    {"keepAcrossLoads", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).keepAcrossLoads(); }, nullptr, nullptr},
    {"play", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).play(); }, "SoundSource", {{"ev", "sound"}, {"op", "play"}}},
    {"stop", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).stop(); }, "SoundSource", {{"ev", "sound"}, {"op", "stop"}}},
    {"tint", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).tint({1, 0, 0, 1}); }, "Sprite", {{"ev", "tint"}, {"rgba", {1, 0, 0, 1}}}},
    {"sorting", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).sorting(7); }, "Renderer", {{"ev", "sorting"}, {"order", 7}}},
    {"visible", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).visible(false); }, "Renderer", {{"ev", "visible"}, {"on", false}}},
    {"collider", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).collider(false); }, "BoxCollider2D", {{"ev", "collider"}, {"on", false}}},
    {"removeCollider", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).removeCollider(); }, "BoxCollider2D", {{"ev", "remove"}, {"component", "BoxCollider2D"}}},
    {"button", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).button(true); }, "PushButton", {{"ev", "button"}, {"on", true}}},
    {"playParticles", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).playParticles(); }, "ParticleEmitter", {{"ev", "particles"}, {"op", "play"}}},
    {"stopParticles", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).stopParticles(); }, "ParticleEmitter", {{"ev", "particles"}, {"op", "stop"}}},
    {"animate", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).animate(); }, "SpriteAnimator", {{"ev", "animate"}, {"op", "play"}, {"clip", "idle"}}},
    {"animate clip", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).animate("run"); }, "SpriteAnimator", {{"ev", "animate"}, {"op", "play"}, {"clip", "run"}}},
    {"stopAnimating", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).stopAnimating(); }, "SpriteAnimator", {{"ev", "animate"}, {"op", "stop"}, {"clip", ""}}},
    {"text", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).text("hi"); }, "TextLabel", {{"ev", "text"}, {"value", "hi"}}},
    {"text number", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).text(42); }, "TextLabel", {{"ev", "text"}, {"value", "42"}}},
    {"showTexture", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).showTexture({.image = "icon", .widthPixels = 8, .heightPixels = 4}); }, "ImageView", {{"ev", "image"}, {"image", "icon"}, {"pixels", {8, 4}}}},
    {"move", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).move({.x = 1, .time = 2}); }, nullptr, {{"ev", "tween"}, {"kind", "move"}, {"x", 1}, {"time", 2}}},
    {"scale", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).scale({.y = 2}); }, nullptr, {{"ev", "tween"}, {"kind", "scale"}, {"y", 2}}},
    {"rotate", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).rotate({.z = 90, .speed = 45.0f}); }, nullptr, {{"ev", "tween"}, {"kind", "rotate"}, {"z", 90}, {"speed", 45}}},
    {"shakeScale", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).shakeScale({.x = 0.5f}); }, nullptr, {{"ev", "tween"}, {"kind", "shakeScale"}, {"x", 0.5}}},
    {"pauseTweens", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).pauseTweens(); }, nullptr, {{"ev", "tween"}, {"kind", "pause"}}},
    {"resumeTweens", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).resumeTweens(); }, nullptr, {{"ev", "tween"}, {"kind", "resume"}}},
    {"stopTweens", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).stopTweens(); }, nullptr, {{"ev", "tween"}, {"kind", "stop"}}},
    {"attach", __LINE__, [](World& w, std::string_view n) { ObjectRef(w, n).attach<Probe>(); }, nullptr, {{"ev", "attach"}, {"behaviour", "Probe"}}},
    // clang-format on
};

// Three objects cover the cases: "frame" is the parent used by the parent row, "bare" has no
// component, and "full" has one for each kind named in `needs`. The name "ghost" must stay free.
// GoogleTest builds a new fixture for each test, so changes to these objects do not leak.
class VerbsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        tw.registry.add<Probe>();
        tw.scene(0, R"({"objects": []})");
        tw.launch(0);
        World& w = *tw.world;
        // Has to exist for the test on "bare" too: the parent row needs no component there, so a
        // missing "frame" would turn its expected success into a failure.
        w.createObject("frame");
        w.createObject("bare");
        SceneObject& full = w.createObject("full");
        full.sprite = Sprite{};
        full.renderer = Renderer{};
        full.collider = BoxCollider2D{};
        full.button = PushButton{};
        full.sound = SoundSource{.clip = "ding"};
        full.particles = ParticleEmitter{};
        // "idle" is the default, so animate() without a name must trace it, while "run" is there
        // for the row that names a clip. "fly" must stay absent, as a later test expects the error
        // for it.
        full.animator = SpriteAnimator{.clips = {{"idle", {}}, {"run", {}}}, .defaultClip = "idle"};
        full.label = TextLabel{};
        full.imageView = ImageView{};
        // Drops what launching and building the objects may have traced, so that a test which
        // expects an empty trace sees the verbs alone.
        tw.trace.events.clear();
    }
    // The failure `v` ends in when called on `name`, or none.
    static std::optional<NullReference> failure(const Verb& v, World& w, std::string_view name) {
        // Only NullReference is turned into a result. An exception of another type leaves this
        // function and fails the test, so it cannot pass for "no failure".
        try {
            v.call(w, name);
        } catch (const NullReference& e) {
            return e;
        }
        return std::nullopt;
    }
    TestWorld tw;
};

TEST_F(VerbsTest, OnAMissingObjectEachFailsNamingItAndTheLineOfItsHandle) {
    for (const Verb& v : kVerbs) {
        SCOPED_TRACE(v.what);
        const std::optional<NullReference> e = failure(v, *tw.world, "ghost");
        // Stops the test at the first row that does not fail, because the checks below read
        // through the optional, which is undefined when it is empty.
        ASSERT_TRUE(e.has_value());
        EXPECT_STREQ(e->what(), "no active object named \"ghost\"");
        EXPECT_EQ(e->site().line(), static_cast<std::uint_least32_t>(v.line));
        // Compares what sourcePath makes of the name, since the form of file_name() depends on the
        // compiler and on how it was called.
        EXPECT_EQ(sourcePath(e->site().file_name()), "tests/core/verbs_test.cpp");
    }
    // Looked at once after all rows: a verb that wrote its event before looking its object up
    // would leave it here.
    EXPECT_TRUE(tw.trace.events.empty());
}

TEST_F(VerbsTest, OnAnObjectWithoutItsComponentEachFailsNamingTheKindAndTheLine) {
    for (const Verb& v : kVerbs) {
        SCOPED_TRACE(v.what);
        const std::optional<NullReference> e = failure(v, *tw.world, "bare");
        if (v.needs == nullptr) {
            // GoogleTest evaluates the streamed message only when the check fails, so e->what() is
            // read only when there is an exception in `e`.
            EXPECT_FALSE(e.has_value()) << e->what();
            continue;
        }
        ASSERT_TRUE(e.has_value());
        // For the tint row this is "\"bare\" has no Sprite": the object is found, so the message
        // names the component kind and not a missing object.
        EXPECT_EQ(std::string(e->what()), std::string("\"bare\" has no ") + v.needs);
        EXPECT_EQ(e->site().line(), static_cast<std::uint_least32_t>(v.line));
    }
}

TEST_F(VerbsTest, EachWritesItsOneTraceEventNamingTheObject) {
    for (const Verb& v : kVerbs) {
        SCOPED_TRACE(v.what);
        // Without this the size check below would count the events of earlier rows as well.
        tw.trace.events.clear();
        v.call(*tw.world, "full");
        if (v.event.is_null()) {
            EXPECT_TRUE(tw.trace.events.empty());
            continue;
        }
        ASSERT_EQ(tw.trace.events.size(), 1u);
        const ordered_json& e = tw.trace.events[0];
        EXPECT_EQ(e["name"], "full");
        // nlohmann's comparison goes by numeric value across integer and float, so the 45 in the
        // rotate row matches a traced 45.0. The fractions in the table, such as 0.5, are exact in
        // binary, so no tolerance is needed.
        for (const auto& [key, value] : v.event.items()) EXPECT_EQ(e[key], value) << key;
    }
}

TEST_F(VerbsTest, AHandleLooksItsObjectUpAgainAtEachVerb) {
    World& w = *tw.world;
    const ObjectRef full(w, "full");
    full.tint(kShown);
    ObjectRef(w, "full").active(false);  // an inactive object is still found by active()
    // The same handle worked two lines up. It throws now because the lookup by name finds active
    // objects only, and it works again below without being remade, so it cannot be holding on to
    // an earlier result.
    EXPECT_THROW(full.tint(kShown), NullReference);
    ObjectRef(w, "full").active(true);
    full.tint(kHidden);
    EXPECT_EQ(w.require("full").sprite->tint, kHidden);
}

// These failures go beyond a missing object or component, so each case carries its full message.
// With both names missing the parent is reported, which fixes the order: the parent handle is
// resolved before the child's. The cases share "full", and the last one relies on no earlier case
// attaching a Probe.
TEST_F(VerbsTest, TheVerbsWithARuleOfTheirOwnFailByIt) {
    World& w = *tw.world;
    struct Case {
        const char* what;
        int line;
        void (*call)(World&);
        const char* error;
    } cases[] = {
        // clang-format off
        {"active finds no object at all", __LINE__, [](World& v) { ObjectRef(v, "ghost").active(true); }, "no object named \"ghost\""},
        {"a clip the animator lacks", __LINE__, [](World& v) { ObjectRef(v, "full").animate("fly"); }, "\"full\" has no animation clip \"fly\""},
        {"a parent that is the child", __LINE__, [](World& v) { ObjectRef(v, "full").parent(ObjectRef(v, "full")); }, "\"full\" cannot be its own ancestor"},
        {"a missing parent", __LINE__, [](World& v) { ObjectRef(v, "full").parent(ObjectRef(v, "ghost")); }, "no active object named \"ghost\""},
        {"both missing: the parent is named", __LINE__, [](World& v) { ObjectRef(v, "ghost").parent(ObjectRef(v, "nobody")); }, "no active object named \"nobody\""},
        {"a completion target that is not there", __LINE__, [](World& v) { ObjectRef(v, "full").move({.oncompletetarget = "ghost"}); }, "no active object named \"ghost\""},
        {"a behaviour the object lacks", __LINE__, [](World& v) { ObjectRef(v, "full").remove<Probe>(); }, "\"full\" has no Probe"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call(w);
            // ADD_FAILURE does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const NullReference& e) {
            EXPECT_STREQ(e.what(), c.error);
            EXPECT_EQ(e.site().line(), static_cast<std::uint_least32_t>(c.line));
        }
    }
    // The move with a missing completion target has to fail before its tween event is written; a
    // target looked up afterwards would leave one here.
    EXPECT_TRUE(tw.trace.of("tween").empty());
}

TEST_F(VerbsTest, AHandleOnAnObjectItselfNamesNoLine) {
    // A behaviour's own object or a contact's other: no name was written where it was made.
    World& w = *tw.world;
    try {
        ObjectRef(w, w.require("bare")).tint(kShown);
        ADD_FAILURE() << "no failure";
    } catch (const NullReference& e) {
        EXPECT_STREQ(e.what(), "\"bare\" has no Sprite");
        // Source lines count from 1, so 0 cannot be mistaken for a real place.
        EXPECT_EQ(e.site().line(), 0u);
    }
}

TEST_F(VerbsTest, RemoveTakesTheFirstOfItsTypeOnceAndTracesIt) {
    World& w = *tw.world;
    // The reference is kept to tell the two Probes apart later, as they are otherwise identical.
    Probe& first = ObjectRef(w, "full").attach<Probe>();
    ObjectRef(w, "full").attach<Probe>();
    tw.frames(1);
    tw.trace.events.clear();
    ObjectRef(w, "full").remove<Probe>();
    // Runs before the next frame, while the object still holds `first`. Removal is only marked by
    // the call above, and the behaviour leaves the list by the end of the frame below.
    ObjectRef(w, "full").remove(first);  // already going: no second event
    ASSERT_EQ(tw.trace.of("remove").size(), 1u);
    tw.frames(1);
    EXPECT_EQ(w.require("full").behaviours.size(), 1u);
    // Compares addresses only. `first` may be destroyed by now, so nothing may be read through it.
    EXPECT_NE(w.require("full").behaviours[0].get(), &first);
}

}  // namespace
}  // namespace al
