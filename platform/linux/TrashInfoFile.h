#pragma once

#include "platform/linux/TrashFolder.h"

#include <string>
#include <string_view>

// Writes info/NAME.trashinfo for a version of the file `name` at `path` on its way into `trash`, NAME being the
// first name free in both info/ and files/, so that no earlier kept version is ever overwritten. Returns NAME.
// Throws std::system_error, leaving no info file behind, when it cannot be written in full. The search starts at
// the attempt `nextAttempt` and leaves it past the name taken: names found taken are not tried again.
std::string WriteTrashInfo(const TrashFolder& trash, std::string_view name, std::string_view path, int& nextAttempt);
