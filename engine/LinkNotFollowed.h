#pragma once

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

// A symbolic link that this run may not follow: it belongs to another user than the run's and root, who
// could point it anywhere. A system error (ELOOP) where nothing asks for more. `path()` names the link
// for the journal where the one who caught it knows it.
class LinkNotFollowed : public std::system_error {
public:
    explicit LinkNotFollowed(std::string path = {})
        : std::system_error(ELOOP, std::generic_category(), "symbolic link of another user")
        , linkPath(std::move(path))
    {
    }

    const std::string& path() const { return linkPath; }

private:
    std::string linkPath;
};
