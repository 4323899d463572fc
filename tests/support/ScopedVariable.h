#pragma once

#include <optional>
#include <string>

// Sets an environment variable for one test (nullptr: unsets it) and puts it back as it was; a time zone
// set this way takes effect at once.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    const char* name;
    std::optional<std::string> previous;
};
