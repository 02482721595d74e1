#include "platform/fs/FileTraits.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The names of an open file's extended attributes; none on a file system
// that has none, no answer when they cannot be read.
std::optional<std::vector<QByteArray>> attributeNames(int fd)
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t size = ::flistxattr(fd, buffer.data(), buffer.size());
        if (size >= 0) {
            std::vector<QByteArray> names;
            for (ssize_t at = 0; at < size;) {
                const QByteArray name(buffer.data() + at);
                at += name.size() + 1;
                if (!name.isEmpty())
                    names.push_back(name);
            }
            return names;
        }
        if (errno == ENOTSUP)
            return std::vector<QByteArray>();
        if (errno != ERANGE)
            return std::nullopt;
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        buffer.resize(size_t(needed) + 1024);
    }
}

std::optional<QByteArray> attributeValue(int fd, const QByteArray& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (got >= 0 && got <= value.size())
            return value.left(got);
        if (got < 0 && errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

std::optional<FileTraits> FileTraits::Of(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    const auto names = attributeNames(fd);
    if (!names)
        return std::nullopt;
    FileTraits traits;
    traits.m_owner = st.st_uid;
    traits.m_group = st.st_gid;
    traits.m_mode = st.st_mode & 07777;
    for (const QByteArray& name : *names) {
        const std::optional<QByteArray> value = attributeValue(fd, name);
        if (!value)
            return std::nullopt;
        traits.m_attributes.emplace_back(name, *value);
    }
    return traits;
}

FileTraits FileTraits::NewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    FileTraits traits;
    traits.m_newFile = true;
    traits.m_mode = 0666 & ~mask;
    return traits;
}

bool FileTraits::GiveTo(int fd) const
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    // A new file is made as any other: its owner and attributes are the
    // folder's and the process's to decide.
    if (m_newFile)
        return ::fchmod(fd, m_mode) == 0;
    // Only the superuser gives files away, and a user only groups of their own.
    if ((now.st_uid != m_owner || now.st_gid != m_group) && ::fchown(fd, m_owner, m_group) != 0)
        return false;
    if (::fchmod(fd, m_mode) != 0)
        return false;
    const auto present = attributeNames(fd);
    if (!present)
        return false;
    for (const QByteArray& name : *present) {
        const bool wanted = std::any_of(m_attributes.begin(), m_attributes.end(),
                                        [&name](const auto& attribute) { return attribute.first == name; });
        if (!wanted && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    }
    for (const auto& [name, value] : m_attributes) {
        if (attributeValue(fd, name) == value)
            continue;
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return ::fstat(fd, &now) == 0 && (now.st_mode & 07777) == m_mode;
}

bool FileTraits::NarrowToOwner(int fd, mode_t ownerBits)
{
    // A file given away half-way (only the superuser can) is taken back.
    struct stat st;
    if (::fstat(fd, &st) != 0 || (st.st_uid != ::geteuid() && ::fchown(fd, ::geteuid(), ::getegid()) != 0))
        return false;
    // An ACL could grant others what the mode no longer shows.
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return ::fchmod(fd, ownerBits & 0700) == 0;
}
