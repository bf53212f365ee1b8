// The game's failure rule: an action whose object or component is missing throws
// NullReference; World::guard catches it at the entry from the engine into game code,
// logs one error line naming the object, the handler or routine and the source line of the
// failing action, and lets the rest go on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/source_location.hpp"

namespace al {

class NullReference : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
    NullReference(const std::string& what, SourceLocation site)
        : std::runtime_error(what), site_(site) {}

    // Where the failing action was called from; line 0 when not known.
    const SourceLocation& site() const { return site_; }

   private:
    SourceLocation site_;
};

// Where game code was entered, for the error line: "script1.onFunction", "script1.main", ...
struct EntryPoint {
    std::string_view behaviour;  // type name of the behaviour
    std::string_view handler;    // method, routine or hook name
};

// The name of the object a verb acts on, with the place in the source that called the verb:
// a string literal, std::string or std::string_view converts to it where the call is made, so
// calls read `obj("hand").tint(kShown)` and a failure can name the line. Holds a view: use it
// only for the length of the call.
struct ObjectName {
    ObjectName(const char* text, SourceLocation at = SourceLocation::current())
        : name(text), site(at) {}
    ObjectName(const std::string& text, SourceLocation at = SourceLocation::current())
        : name(text), site(at) {}
    ObjectName(std::string_view text, SourceLocation at = SourceLocation::current())
        : name(text), site(at) {}

    operator std::string_view() const { return name; }

    std::string_view name;
    SourceLocation site;
};

// The path of a source file from the source root, for error lines. The compiler names a file
// as it was handed it: absolute, or relative to the build folder when ccache with a base
// folder rewrote the command line.
std::string_view sourcePath(std::string_view file);

}  // namespace al
