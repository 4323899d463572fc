#include "platform/PairStoreFolder.h"
#include "platform/PrivateFiles.h"
#include "platform/windows/AppDataFolder.h"

std::string PairStoreFolder()
{
    return AppDataFolder("pairs");
}

std::string PreparePairStoreFolder(const std::string& folder, bool create)
{
    return create || PrivateFileExists(folder) ? MakePrivateFolder(folder) : std::string();
}
