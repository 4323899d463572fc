#pragma once

#include <system_error>

// Why the last write to a standard stream failed, as the system said it (0 when it said nothing), after
// ClearWriteError() just before that write.
void ClearWriteError();
std::error_code LastWriteError();
