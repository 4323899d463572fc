#pragma once

#include "engine/FileIdentity.h"

// A local time as seconds since the epoch, for readable test tables.
FileTime LocalTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, long nanoseconds = 0);
