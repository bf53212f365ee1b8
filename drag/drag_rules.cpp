/*
 * Answers questions about the constant kDragRules table by scanning it: a scene's rows, a held
 * object's row, the hint to show. The two declare functions instead walk the whole table and
 * append what one controller's rows need. Returned rows point into the static table, so they stay
 * valid all run.
 */
#include "drag/drag_rules.hpp"

#include <algorithm>
#include <string>

namespace al {

std::span<const DragRule> dragRulesOf(int scene) {
    const std::span<const DragRule> all(kDragRules);
    // Takes the first unbroken run of rows, so a row placed apart from its scene's others would be
    // missed. With no match both ends are all.end() and the span is empty.
    const auto first =
        std::find_if(all.begin(), all.end(), [&](const DragRule& r) { return r.scene == scene; });
    const auto last =
        std::find_if(first, all.end(), [&](const DragRule& r) { return r.scene != scene; });
    return {first, last};
}

const DragRule* dragRuleFor(int scene, std::string_view object) {
    for (const DragRule& r : dragRulesOf(scene))
        if (r.object == object) return &r;
    return nullptr;
}

std::string_view dragHint(const DragRule& rule, int count) {
    if (rule.hint != kHintByCount) return rule.hint;
    // A count of 3 gives "hand7"; 4 or -1 gives no hint instead of indexing outside the array.
    if (count < 0 || count >= static_cast<int>(std::size(kCountHints))) return {};
    return kCountHints[count];
}

bool fitsAgain(const DragRule& rule) {
    return rule.hint == kHintByCount;
}

void declareDragCalls(std::string_view controller, NamedCallList& calls) {
    for (const DragRule& r : kDragRules) {
        if (r.controller != controller) continue;
        // The four drill rows share one handler, so they add one call.
        const bool known = std::any_of(calls.begin(), calls.end(), [&](const NamedCall& c) {
            return c.target == r.controllerObject && c.method == r.handler;
        });
        if (!known)
            calls.push_back({"", std::string(r.controllerObject), "", std::string(r.handler)});
    }
}

void declareDragNames(std::string_view controller, SceneNames& names) {
    bool any = false;
    for (const DragRule& r : kDragRules) {
        if (r.controller != controller) continue;
        any = true;
        names.objects({r.object, r.target, r.controllerObject});
        if (r.hint == kHintByCount)
            for (std::string_view hint : kCountHints) names.objects({hint});
        else if (!r.hint.empty())
            names.objects({r.hint});
        if (r.scene == kCountScene) names.objects({kCountControllerObject});
    }
    if (any) names.sounds({"mouse_down", "incident"});
}

}  // namespace al
