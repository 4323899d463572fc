#pragma once

// What the companion says its own way on each system (cli/posix/, cli/windows/, where RunCli without a
// store of its own is defined too, with the memory of pairs the system keeps, if any): the help's
// paragraphs on the pair's memory, replaced versions, kept journals, how to stop a run and exit statuses.
extern const char* const systemHelp;
