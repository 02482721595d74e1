#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <optional>
#include <utility>
#include <vector>

// What a file has beside its text: owner, group, mode and extended
// attributes (user attributes, ACLs, security labels). Read from and given
// through open descriptors only, so no name is looked up twice.
class FileTraits
{
public:
    // Those of an open file; nothing when its attributes cannot be read.
    static std::optional<FileTraits> Of(int fd);
    // The traits a new file gets: the mode 0666 less the process's umask,
    // no attributes.
    static FileTraits NewFile();

    // Gives them to an open file: owner and group, mode, the attributes (and
    // takes away those it has of its own, such as an ACL a folder's default
    // gave it). False when any cannot be given, or the mode came out
    // otherwise: the file may then have part of them.
    bool GiveTo(int fd) const;
    // Owner read and write and nothing else: for a file that must never be
    // wider than one whose traits could not all be given.
    static bool NarrowToOwner(int fd, mode_t ownerBits = 0600);

    uid_t owner() const { return m_owner; }
    mode_t mode() const { return m_mode; }

private:
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0;
    bool m_newFile = false;
    std::vector<std::pair<QByteArray, QByteArray>> m_attributes;
};
