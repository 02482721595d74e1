#pragma once

// An open file or folder, closed when the object goes. Holds (flock) taken
// through it go with it, as they go when a process ends however it ends.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // The close that can still report a failed write: 0, else the errno.
    int close();
    // Takes the exclusive hold without waiting: true when taken, false when
    // another holds it or the file system knows no holds (*unsupported then
    // says which).
    bool tryHoldAlone(bool* unsupported = nullptr) const;
    // The hold a file of one's own takes while it is in use: taken, or the
    // file system knows no holds (then nothing can take it for a leftover
    // either); false only when another holds it.
    bool holdOwn() const;

private:
    int m_fd = -1;
};
