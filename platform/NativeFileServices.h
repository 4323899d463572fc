#pragma once

#include "engine/FileServices.h"

#include <memory>

// The file services of the system the program was built for. Each version a copy replaces is kept first
// (in the desktop's trash) unless `keepReplacedVersions` is false.
std::unique_ptr<FileServices> NativeFileServices(bool keepReplacedVersions = true);
