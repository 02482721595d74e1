#pragma once

// POSIX ACLs in the kernel's form, to give test files without the acl tools:
// a version, then (tag, permissions, id) entries ordered by tag and id.
#include <QByteArray>

#include <initializer_list>

namespace qrx::test {

struct AclEntry
{
    quint16 tag;
    quint16 perm;
    quint32 id;
};
inline constexpr quint16 kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20;
inline constexpr quint32 kAclNoId = 0xFFFFFFFFu;
inline constexpr const char* kAccessAcl = "system.posix_acl_access";
inline constexpr const char* kDefaultAcl = "system.posix_acl_default";

inline QByteArray Acl(std::initializer_list<AclEntry> entries)
{
    QByteArray bytes;
    const auto put = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

} // namespace qrx::test
