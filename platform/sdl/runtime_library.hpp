// Libraries the desktop game opens at run time (the mixer, the label font's), each on a thread
// of its own once the first frame is on the screen.
#pragma once

#include <string>

namespace al {

// dlopen(name) with RTLD_NOW | RTLD_LOCAL, one load at a time: the libraries share some they
// bring (GLib), whose constructors are not safe to run beside another thread's calls into
// them. Null with `error` set when it cannot be opened.
void* openRuntimeLibrary(const char* name, std::string& error);

}  // namespace al
