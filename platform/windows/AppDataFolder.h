#pragma once

#include <string>

// `below` in Dossaro's folder of the user's local application data (%LOCALAPPDATA%\Dossaro\…, kept on this
// computer, never roamed); empty when Windows names no such folder.
std::string AppDataFolder(const std::string& below);
