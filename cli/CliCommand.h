#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The whole companion, apart from where its streams lead: parses the arguments (without the program
// name), runs the synchronisation and returns the exit status: 0 all done, 1 something failed, the run
// was cut short or its journal could not be written, 2 nothing done (bad usage, a folder not given, not
// found or emptied since the last run, a side's clock shifted), 128 + N stopped by signal N. Keeps the
// memory of the pair of folders in the user's state folder unless told not to.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress);

class PairStore;
// The same, the memory kept in the store `makeStore` gives, asked for only when the run uses one (read
// only for a dry run, which must not set a damaged memory aside before the real run sees it); the store
// outlives the call. Without `makeStore` the run goes without memory: --no-state changes nothing and
// --forget-pair is refused, as nothing was kept.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress,
           const std::function<PairStore&(bool readOnly)>& makeStore);
