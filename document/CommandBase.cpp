/*
 * Gives commands the shared toolkit and edits tied to their document.
 */
#include "document/CommandBase.h"

#include "document/DocumentGlobals.h"

XmlTools& CommandBase::Tools()
{
    return DocumentGlobals::Tools();
}

TreeEdit CommandBase::BeginEdit() const
{
    return TreeEdit(Tools(), m_document);
}
