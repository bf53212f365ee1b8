// Folders of the machine the game runs on, as SDL knows them.
#pragma once

#include <string>

namespace al {

// The user's own folder for the game's preferences (made if missing), with a trailing
// separator; empty with `error` set when the system has none.
std::string userPrefsFolder(std::string& error);

}  // namespace al
