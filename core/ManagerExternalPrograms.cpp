// The entries of the Tools menu's program list, shared by the menu, its
// manager dialog and the start-up check.
#include "core/Manager.h"

#include <limits>

using namespace qrx::xml;

namespace {

// These names are stored with each entry; after changing one, values saved under the old name are
// no longer found.
const QString kCaption = QStringLiteral("caption");
const QString kProgram = QStringLiteral("program");
const QString kArgument = QStringLiteral("arg");

} // namespace

DomElement Manager::ExternalProgramList()
{
    const DomElement formMain = GetSettingsObject(QStringLiteral("FormMain"), true);
    return GetChildSettingsObject(formMain, QStringLiteral("ExternalPrograms"), true);
}

// The id comes from the counter, not from a search of the parent. After ResetExternalProgramIds
// the next call writes to "p1", and if that entry exists its caption, program and argument are
// overwritten.
DomElement Manager::AddExternalProgram(const DomNode& parent, const QString& caption, const QString& program,
                                       const QString& argument)
{
    const DomElement entry = GetChildSettingsObjectOfNode(parent, NextExternalProgramId(), true);
    SetParamString(entry, kCaption, caption);
    SetParamString(entry, kProgram, program);
    SetParamString(entry, kArgument, argument);
    return entry;
}

bool Manager::GetExternalProgram(DomElement entry, QString& caption, QString& program, QString& argument)
{
    caption = GetParamString(entry, kCaption, QString());
    program = GetParamString(entry, kProgram, QString());
    argument = GetParamString(entry, kArgument, QString());
    return true;
}

bool Manager::SetExternalProgramCaption(DomElement entry, const QString& text)
{
    SetParamString(entry, kCaption, text);
    return true;
}

bool Manager::SetExternalProgramPath(DomElement entry, const QString& text)
{
    SetParamString(entry, kProgram, text);
    return true;
}

bool Manager::SetExternalProgramArgument(DomElement entry, const QString& text)
{
    SetParamString(entry, kArgument, text);
    return true;
}

QString Manager::NextExternalProgramId()
{
    // Wrapping would give "p-2147483648"; no list comes near it, but the
    // counter must not overflow.
    if (m_externalProgramCounter == std::numeric_limits<qint32>::max())
        m_externalProgramCounter = 0;
    // Incremented before use, so the first id after a reset is "p1".
    return QStringLiteral("p") + QString::number(++m_externalProgramCounter);
}

DomElement Manager::GetExternalProgramById(const DomNode& parent, const QString& id)
{
    return GetChildSettingsObjectOfNode(parent, id, false);
}

// With p1, p2, p3 and the counter at 3, moving p3 before p1 gives p3, p1, p2 and returns "p3";
// copying it there instead gives p4, p1, p2, p3 and returns "p4".
QString Manager::MoveOrCopyExternalProgram(const DomNode& parent, const QString& id, const QString& beforeId, bool move)
{
    DomElement entry = GetExternalProgramById(parent, id);
    if (entry.isNull())
        return QString();
    // Stays null for an empty or unknown id, and a null reference node makes insertBefore append
    // at the end.
    const DomElement before = beforeId.isEmpty() ? DomElement() : GetExternalProgramById(parent, beforeId);
    // Moving an entry before itself leaves it where it is.
    if (move && before == entry)
        return id;
    try {
        DomNode inserted = entry;
        if (!move) {
            inserted = entry.cloneNode(true);
            // The copy is renamed before it is inserted, because the clone still carries the id of
            // its source.
            SetSettingsObjectName(inserted.toElement(), NextExternalProgramId());
        }
        DomNode p = parent;
        p.insertBefore(inserted, before);
        return SettingsObjectName(inserted.toElement());
    } catch (const DomError&) {
        // A failed insertion gives the same empty answer as an entry not found. For a copy, the id
        // taken from the counter is not given back, so the next entry skips a number.
        return QString();
    }
}
