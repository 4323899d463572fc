/*
 * Closes the descriptor once, failed or not: fd then turns -1 and further calls return 0.
 */
#include "FileDescriptor.h"

#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::close()
{
    if (fd < 0) {
        return 0;
    }
    const int result = ::close(fd);
    fd = -1;
    return result;
}
