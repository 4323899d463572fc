#include "platform/PairStoreFolder.h"
#include "platform/PrivateFiles.h"

// The same rule as the folder the store writes into, so that a memory that may be read may be written.
std::string PreparePairStoreFolder(const std::string& folder, bool create)
{
    return create || PrivateFileExists(folder) ? MakePrivateFolder(folder) : std::string();
}
