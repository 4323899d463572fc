#pragma once

#include <string>

// The folder the XDG variable `variable` (XDG_DATA_HOME, XDG_STATE_HOME, ...) names or, when it is unset
// or relative (relative values are ignored: they would depend on the current folder), `belowHome` in the
// user's home folder ($HOME, else the user's own entry). Empty when no home folder is known.
std::string XdgFolder(const char* variable, const char* belowHome);
