/*
 * Copies, extends and orders the sets of extension ids; the ids are plain strings, so a copy
 * shares no state with its source.
 */
#include "core/FileExtSet.h"

std::shared_ptr<FileExtSet> FileExtSet::Clone() const
{
    auto copy = std::make_shared<FileExtSet>(Id, Name);
    copy->m_idrefs = m_idrefs;
    return copy;
}

void FileExtSet::AddIdref(const QString& id)
{
    if (!m_idrefs.contains(id))
        m_idrefs.append(id);
}

qint32 FileExtSet::CompareTo(const IComparable& other) const
{
    const auto* set = dynamic_cast<const FileExtSet*>(&other);
    // An object of another type counts as equal.
    if (!set)
        return 0;
    const int c = Name.compare(set->Name, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
