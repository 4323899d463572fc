#include "tests/support/ScopedVariable.h"

#include <cstdlib>
#include <ctime>

ScopedVariable::ScopedVariable(const char* name, const char* value)
    : name(name)
{
    if (const char* old = std::getenv(name)) {
        previous = old;
    }
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    tzset();
}

ScopedVariable::~ScopedVariable()
{
    previous ? setenv(name, previous->c_str(), 1) : unsetenv(name);
    tzset();
}
