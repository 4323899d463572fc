/*
 * Places the pair store under the XDG state folder and leaves checking and making it to
 * PrepareOwnFolder.
 */
#include "platform/PairStoreFolder.h"
#include "platform/linux/OwnFolder.h"
#include "platform/posix/XdgFolder.h"

std::string PairStoreFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state") + "/dossaro/pairs";
}

std::string PreparePairStoreFolder(const std::string& folder, bool create)
{
    return PrepareOwnFolder(folder, create);
}
