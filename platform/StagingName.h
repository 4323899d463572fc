#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Names of staged copies. Each carries the host, the process and a random part of the run that made it, so
// that no two runs, even on two computers sharing a folder, ever stage under one name, and so that a later
// run can tell whether the one that made an entry may still want it.
namespace StagingName {

// An entry that old is abandoned, whoever made it: no run waits a day between staging and publishing.
inline constexpr time_t abandonedAfter = 24 * 60 * 60;

// This computer's name as it goes into a staged copy's name: letters, digits and '-' only, cut short.
const std::string& thisHost();
// "HOST.PID.RANDOM.COUNTER", RANDOM as 16 hexadecimal digits.
std::string make(std::string_view host, pid_t pid, std::uint64_t random, std::uint64_t counter);
// True when no live run can own the entry `name` of a staging folder, whose status last changed at
// `changed`: made by a process of this host that has ended, or abandoned. Names not made by make()
// follow the age rule only.
bool isLeftover(std::string_view name, time_t changed, time_t now);

} // namespace StagingName
