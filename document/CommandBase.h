#pragma once

#include "document/CommandInterface.h"
#include "document/TreeEdit.h"

#include "platform/xml/DomNode.h"

class XmlTools;

// What every command class shares: the document it reports to (a back
// reference, not owned), the stored start flag, and the shared toolkit.
// A command derives from it, implements Execute, Undo and GetDescription, and
// makes each run's tree changes through a TreeEdit (see there) opened with
// BeginEdit(), committing it only when the whole run succeeded.
class CommandBase : public CommandInterface
{
public:
    using DomNode = qrx::xml::DomNode;

    void SetEventListener(Document* oDocument) override { m_document = oDocument; }
    bool GetThisIsStart() const override { return m_thisIsStart; }
    void SetThisIsStart(bool fSelectionNode) override { m_thisIsStart = fSelectionNode; }

    // The document set by SetEventListener; null when none.
    Document* EventListener() const { return m_document; }

protected:
    static XmlTools& Tools();
    TreeEdit BeginEdit() const;

private:
    Document* m_document = nullptr;
    bool m_thisIsStart = false;
};
