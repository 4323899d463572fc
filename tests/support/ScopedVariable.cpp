/*
 * Swaps an environment variable in the constructor and swaps it back in the destructor.
 */
#include "tests/support/ScopedVariable.h"

#include <cstdlib>
#include <ctime>

namespace {

void SetVariable(const char* name, const char* value)
{
#ifdef _WIN32
    // An empty value removes the variable.
    _putenv_s(name, value != nullptr ? value : "");
    _tzset();
#else
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    tzset();
#endif
}

} // namespace

ScopedVariable::ScopedVariable(const char* name, const char* value)
    : name(name)
{
    // Copied before SetVariable runs, which may overwrite the string getenv points to. With no old
    // value `previous` stays empty, and the destructor then unsets the variable.
    if (const char* old = std::getenv(name)) {
        previous = old;
    }
    SetVariable(name, value);
}

ScopedVariable::~ScopedVariable()
{
    SetVariable(name, previous ? previous->c_str() : nullptr);
}
