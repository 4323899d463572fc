/*
 * Names the pair store's folder; empty when Windows gives none.
 */
#include "platform/PairStoreFolder.h"
#include "platform/windows/AppDataFolder.h"

std::string PairStoreFolder()
{
    return AppDataFolder("pairs");
}
