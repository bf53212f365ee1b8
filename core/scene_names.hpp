// The names a behaviour touches in its scene, declared next to its code: the objects its verbs
// look up, the sound objects it plays and stops, and the buttons whose press calls one of its
// handlers. --validate holds every scene file to the declarations of the behaviours it places,
// so a scene without "hand" is named before it is played; the game itself still loads such a
// scene, and the verb that needs the missing object fails by the failure rule as it would
// without any declaration.
//
// A declaration is written where the class is, after its method table:
//   void script2::sceneNames(SceneNames& names) const {
//       introNames(names, "onLever");
//       names.objects({"machine", "gear1", "gear2", "gear3"});
//       names.sounds({"btnPressSound", "machineSound"});
//       names.press("onLever", method<&script2::onLeverFunction>());
//   }
// A test plays the line with a NameWatch and fails on a name touched but not declared.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace al {

class Behaviour;

enum class NameUse : std::uint8_t {
    object,  // looked up by a verb: an object of that name must be in the scene
    sound,   // played or stopped: an object of that name with a sound component
    press,   // its button's press calls the handler: an object with a button bound to it
};

struct DeclaredName {
    std::string name;
    NameUse use = NameUse::object;
    std::string handler;  // press: the method of the declaring behaviour the button calls
};

class SceneNames {
   public:
    void objects(std::initializer_list<std::string_view> names);
    // `stem` followed by each decimal number from `first` to `last` ("bulb1" ... "bulb11").
    void numbered(std::string_view stem, int first, int last);
    void sounds(std::initializer_list<std::string_view> names);
    void press(std::string_view object, std::string_view handler);

    // Whether a use of `name` is declared: any declaration of the name covers an object
    // lookup; a sound use needs a sound declaration; a press, a press of that handler.
    bool declares(NameUse use, std::string_view name, std::string_view handler = {}) const;
    // In the order declared; a name declared again for the same use is listed once.
    const std::vector<DeclaredName>& list() const { return list_; }

   private:
    void add(NameUse use, std::string_view name, std::string_view handler = {});
    std::vector<DeclaredName> list_;
};

// Told of every name a behaviour touches as it plays: each object a verb looks up (before the
// lookup, so a missing one counts), each sound played or stopped, each button press that calls
// a handler. Provided to a world by a test (World::watchNames); the game has none.
class NameWatch {
   public:
    virtual ~NameWatch() = default;
    virtual void touched(const Behaviour& by, NameUse use, std::string_view name,
                         std::string_view handler) = 0;
};

}  // namespace al
