/*
 * Names the default journal folder; empty when Windows gives none.
 */
#include "platform/JournalArchive.h"
#include "platform/windows/AppDataFolder.h"

std::string JournalArchive::DefaultFolder()
{
    return AppDataFolder("journal");
}
