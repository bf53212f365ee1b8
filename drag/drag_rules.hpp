// The drag rules: for each assembly scene, which object may be dropped where, the hint shown
// while it is held, the handler a fit calls, and the sorting orders at press and at a missed
// release. One table of data, read by the drag behaviour, by the controllers that declare the
// calls it makes (so the scene checker holds the scene files to them) and by the autoplay
// (which needs to know where a part goes without knowing the scene's controller).
#pragma once

#include <span>
#include <string_view>

#include "core/behaviour.hpp"

namespace al {

struct DragRule {
    int scene;                          // build index the rule applies in
    std::string_view object;            // the held object, by name
    std::string_view hint;              // shown while it is held; "" none; see kHintByCount
    std::string_view target;            // drop zone: the inside of its renderer's world bounds
    std::string_view controllerObject;  // the object whose controller the hit calls
    std::string_view controller;        // that controller's type (the scene line's)
    std::string_view handler;           // the controller's method a hit calls
    int pressOrder;                     // sorting order while held
    int releaseOrder;                   // sorting order after a missed release
};

// The hint of a rule that picks it by Drag::count (the drill of scene 8): kCountHints[count],
// no hint for a count outside them.
inline constexpr std::string_view kHintByCount = "(by count)";
inline constexpr std::string_view kCountHints[] = {"hand4", "hand5", "hand6", "hand7"};
// Where Drag::count comes from: the controller on this object, in this scene.
inline constexpr int kCountScene = 8;
inline constexpr std::string_view kCountControllerObject = "Scene_7";

// Rows of one scene are tested in this order; rows of a scene are kept together.
inline constexpr DragRule kDragRules[] = {
    // scene, object, hint, target, controller object, controller, handler, press, release
    {7, "part1", "hand1", "rect1", "Scene_6", "script6", "part1", 20, 11},
    {7, "part2", "hand2", "rect2", "Scene_6", "script6", "part2", 20, 11},
    {7, "part3", "hand1", "rect3", "Scene_6", "script6", "part3", 20, 11},
    {7, "part4", "hand3", "rect4", "Scene_6", "script6", "part4", 20, 11},
    {7, "part5", "hand4", "rect5", "Scene_6", "script6", "part5", 20, 11},
    {8, "cable1", "hand1", "rect1", "Scene_7", "script7", "cable1", 20, 11},
    {8, "cable2", "hand2", "rect2", "Scene_7", "script7", "cable2", 20, 11},
    {8, "cable3", "hand3", "rect3", "Scene_7", "script7", "cable3", 20, 11},
    {8, "cover", "", "rect4", "Scene_7", "script7", "cover", 20, 11},
    {8, "drill", kHintByCount, "rect5", "Scene_7", "script7", "drill", 20, 11},
    {8, "drill", kHintByCount, "rect6", "Scene_7", "script7", "drill", 20, 11},
    {8, "drill", kHintByCount, "rect7", "Scene_7", "script7", "drill", 20, 11},
    {8, "drill", kHintByCount, "rect8", "Scene_7", "script7", "drill", 20, 11},
    {12, "cpu", "hand", "react", "Scene_11", "script11", "cpu", 7, 4},
    {12, "lcd", "hand", "react", "Scene_11", "script11", "lcd", 7, 4},
    {12, "cpu1", "hand", "react", "Scene_11", "script11", "cpu1", 7, 4},
    {12, "lcd1", "hand", "react", "Scene_11", "script11", "lcd1", 7, 4},
    {13, "package1", "indication", "react", "Scene_12", "script12", "packages", 11, 2},
    {13, "package2", "indication", "react", "Scene_12", "script12", "packages", 12, 2},
    {13, "package3", "indication", "react", "Scene_12", "script12", "packages", 13, 2},
};

// The rules of a scene, in table order; empty for a scene without any.
std::span<const DragRule> dragRulesOf(int scene);
// The first rule of the scene that names `object` (its press and release row), or nullptr.
const DragRule* dragRuleFor(int scene, std::string_view object);
// The hint a rule shows for an instance with this count, or "" for none.
std::string_view dragHint(const DragRule& rule, int count);
// Whether the rule's object is fitted more than once: a rule whose hint goes by count (the
// drill, brought to one screw after another, each time with a fresh Drag). A hit on such a
// rule leaves the object its collider, since the next Drag needs it to be picked up again.
bool fitsAgain(const DragRule& rule);

// The calls by name the drag behaviour makes on the controller of type `controller`, once
// each, for that controller's Behaviour::namedCalls: the drag behaviour is attached by code,
// so its controller declares them and the scene checker finds a scene file whose controller
// object or handlers do not match the rules.
void declareDragCalls(std::string_view controller, NamedCallList& calls);

// The names the drag behaviour touches in the scenes of controller `controller`, for that
// controller's Behaviour::sceneNames: each rule's object, hint, target and controller object,
// the count's controller object in the count scene, and the sounds "mouse_down" and
// "incident". The controller declares them since it attaches the drag behaviour by code.
void declareDragNames(std::string_view controller, SceneNames& names);

}  // namespace al
