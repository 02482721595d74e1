/*
 * Owns one descriptor, with -1 standing for none: a move or a close leaves -1 behind, so the same
 * number is not closed twice.
 */
#include "platform/fs/FileDescriptor.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{ }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileDescriptor::close()
{
    if (m_fd < 0)
        return 0;
    // The member is already -1 when the system call runs: even after a failed close the destructor
    // leaves alone a number the system may have given out again.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
}

bool FileDescriptor::tryHoldAlone(bool* unsupported) const
{
    int result = 0;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (unsupported)
        *unsupported = result != 0 && errno != EWOULDBLOCK;
    return result == 0;
}

bool FileDescriptor::holdOwn() const
{
    bool unsupported = false;
    // flock failing with ENOLCK gives true here, with EWOULDBLOCK false.
    return tryHoldAlone(&unsupported) || unsupported;
}
