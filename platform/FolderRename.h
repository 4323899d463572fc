#pragma once

#include <string>
#include <system_error>

// Gives the folder at `from` the path `to`, never over something that stands there already (then
// std::errc::file_exists). Empty on success.
std::error_code RenameFolder(const std::string& from, const std::string& to);
