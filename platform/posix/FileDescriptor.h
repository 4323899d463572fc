#pragma once

// Owns an open file descriptor and closes it when dropped.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    // Closes now and reports the outcome: some file systems report a failed write only here.
    int close();
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    int fd;
};
