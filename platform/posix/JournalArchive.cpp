/*
 * Places the journal under the state folder; an empty state folder stays empty.
 */
#include "platform/JournalArchive.h"
#include "platform/posix/XdgFolder.h"

std::string JournalArchive::DefaultFolder()
{
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? state : state + "/dossaro/journal";
}
