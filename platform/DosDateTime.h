#pragma once

#include "engine/FileIdentity.h"

#include <cstdint>
#include <optional>

// A last-write time as a local DOS date-time (two-second steps); none outside the years 1980-2107.
std::optional<std::uint32_t> DosDateTimeOf(const FileTime& time);
