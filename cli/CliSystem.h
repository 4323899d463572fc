#pragma once

// What the companion says its own way on each system (cli/posix/, cli/windows/): the help's paragraphs on
// the pair's memory, replaced versions, kept journals, how to stop a run and exit statuses.
extern const char* const systemHelp;
