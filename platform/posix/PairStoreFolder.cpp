/*
 * Places the pairs under the state folder that XdgFolder() gives.
 */
#include "platform/PairStoreFolder.h"
#include "platform/posix/XdgFolder.h"

std::string PairStoreFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state") + "/dossaro/pairs";
}
