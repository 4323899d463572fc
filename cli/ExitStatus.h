#pragma once

// The companion's exit statuses, besides 128 + N for a stop by signal N.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitNothingDone = 2;
