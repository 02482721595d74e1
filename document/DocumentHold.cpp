/*
 * Counts holds by the address of the document or window, beside two totals: holds on every
 * document, and holds of any kind. A constructor that takes a hold raises the counts, the
 * destructor lowers the same ones, and the static queries only read them.
 */
#include "document/DocumentHold.h"

#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "platform/xml/DomDocument.h"

#include <QHash>

namespace {

// The user-interface thread alone takes holds: no lock. Keyed by the held
// document or window.
QHash<const void*, int>& Counts()
{
    static QHash<const void*, int> counts;
    return counts;
}
int g_every = 0;
int g_all = 0;

std::shared_ptr<Document> OwnerOf(const qrx::xml::DomNode& node)
{
    // Tests the pointer itself, because DocumentList() would create a list just to search it.
    if (node.isNull() || !DocumentGlobals::gDocuments)
        return nullptr;
    // A document node has no owner document, so it stands for itself.
    const qrx::xml::DomNode owner =
        node.nodeType() == qrx::xml::DomNodeType::Document ? node : qrx::xml::DomNode(node.ownerDocument());
    for (const std::shared_ptr<Document>& document : DocumentGlobals::DocumentList()) {
        if (document && qrx::xml::DomNode(document->DomDocument()) == owner)
            return document;
    }
    return nullptr;
}

} // namespace

DocumentHold::DocumentHold(EveryDocument)
    : m_every(true)
    , m_counted(true)
{
    ++g_every;
    ++g_all;
}

// The key is read from m_document, not from the parameter, which has been moved from by then; this
// relies on m_document being declared before m_key.
DocumentHold::DocumentHold(std::shared_ptr<Document> document)
    : m_document(std::move(document))
    , m_key(m_document.get())
    , m_counted(m_document != nullptr)
{
    if (!m_counted)
        return;
    ++Counts()[m_key];
    ++g_all;
}

DocumentHold::DocumentHold(const qrx::xml::DomNode& node)
    : DocumentHold(OwnerOf(node))
{ }

DocumentHold::DocumentHold(Window window)
    : m_key(window.window)
    , m_counted(window.window != nullptr)
{
    if (!m_counted)
        return;
    ++Counts()[m_key];
    ++g_all;
}

DocumentHold::~DocumentHold()
{
    if (!m_counted)
        return;
    --g_all;
    if (m_every) {
        --g_every;
        return;
    }
    auto it = Counts().find(m_key);
    // The entry must go at zero, because the queries only ask whether the key exists. With two
    // nested holds the first end leaves 1 and the document stays held; the second erases it.
    if (it != Counts().end() && --it.value() == 0)
        Counts().erase(it);
}

bool DocumentHold::Held(const Document* document)
{
    return g_every > 0 || (document && Counts().contains(document));
}

bool DocumentHold::WindowHeld(const QObject* window)
{
    return g_every > 0 || (window && Counts().contains(window));
}

bool DocumentHold::Any()
{
    return g_all > 0;
}
