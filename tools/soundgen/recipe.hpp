// The recipe reader of soundgen. The format is described at the top of recipes.txt.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "tools/soundgen/synth.hpp"

namespace al::soundgen {

struct RecipeError {
    int line = 0;
    std::string message;
};

struct Recipes {
    std::vector<Clip> clips;          // in file order
    std::vector<RecipeError> errors;  // empty when every line is good
};

// Reads every line, going on past a faulty one so that one run reports every fault. A fault
// is reported once: the body of a clip whose clip line is faulty is skipped, and a clip whose
// sound lines were all faulty is not reported again as having no sounds.
Recipes parseRecipes(std::istream& in);

}  // namespace al::soundgen
