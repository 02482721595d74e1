#pragma once

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlEvent.h"
#include "platform/html/HtmlPatchSink.h"
#include "platform/html/HtmlPageEvent.h"
#include "platform/html/HtmlPagePolicy.h"
#include "platform/html/HtmlShapes.h"
#include "platform/html/HtmlText.h"
#include "platform/html/HtmlWindow.h"

#include <QHash>
#include <QJsonArray>

#include <memory>
#include <vector>

namespace qrx::html {

class HtmlPatchSink;

// The page as the program sees it: the factory of nodes, the body, lookups, the
// focus, event dispatch and the journal of changes bound for the page.
class HtmlDocument
{
public:
    HtmlDocument();
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    HtmlRef<HtmlElement> createElement(const QString& tag);
    HtmlRef<HtmlText> createTextNode(const QString& data);
    HtmlElement* body() const { return m_body; }
    HtmlWindow* parentWindow() { return &m_window; }
    // Connected elements only, first in document order.
    HtmlElement* getElementById(const QString& id) const;
    HtmlElementList getElementsByName(const QString& name) const;
    HtmlElement* activeElement() const;
    QString readyState() const { return m_readyState; }
    void setReadyState(const QString& s) { m_readyState = s; }
    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    // The node with a page handle (text nodes included), or null.
    HtmlNode* nodeByHandle(quint32 handle) const;

    // Blocking pull of the page's dirty form state; false when the page gave no answer.
    // While a page event is dispatched the state it brought is current: no pull.
    bool syncFromPage();
    // Entry of the bridge and the simulator; returns the handlers' returnValue.
    bool dispatchPageEvent(const HtmlPageEvent& ev);
    // Applies page form state unless code changed the control after pageSeq.
    void applyPageState(quint64 pageSeq, const QList<HtmlControlState>& state);
    // Focus and scroll position as the page reports them (handle 0 / -1: unknown).
    void applyPageView(quint32 activeElement, int scrollTop);

    void setPatchSink(HtmlPatchSink* sink);
    HtmlPatchSink* patchSink() const { return m_sink; }
    bool isJournaling() const { return m_sink != nullptr && m_suppress == 0; }
    void flush();
    quint64 lastFlushedSeq() const { return m_flushSeq; }
    // Batches flushed that the page has not confirmed yet.
    quint64 unappliedBatches() const;
    // True while a blocking read of the page (this document's or any other)
    // runs the event loop: work timed from the event loop waits rather than
    // change the document under the code that asked.
    bool isWaitingForPage() const { return m_waiting > 0 || (m_sink && m_sink->isBlocked()); }
    void setPagePolicy(const HtmlPagePolicy& policy);
    const HtmlPagePolicy& pagePolicy() const { return m_policy; }

    // Journal access for nodes.
    void addOp(const QJsonArray& op, bool late = false);
    void addEncodedOp(const QByteArray& op, bool late = false);
    // Sequence number of the batch now being collected.
    quint64 pendingSeq() const { return m_flushSeq + 1; }
    int layoutQuery(const HtmlElement* element, LayoutProperty property);
    // The height of the window the page is shown in.
    int viewportHeight() { return m_body ? layoutQuery(m_body, LayoutProperty::ViewportHeight) : 0; }
    // Runs handlers for an event made by code (element click()); no page state.
    bool dispatchLocal(HtmlEventType type, HtmlElement* target);
    void setActiveElementFromCode(HtmlElement* element);

    static quint64 nextIdentity();

private:
    friend class HtmlNode;
    friend class HtmlElement;
    quint32 registerNode(HtmlNode* node);
    void unregisterNode(HtmlNode* node);
    void noteInserted(HtmlNode* parent, HtmlNode* child);
    void noteRemoving(HtmlNode* parent, HtmlNode* child);
    // A connected node leaves the tree, lifted to be set down elsewhere.
    void noteLifting(HtmlNode* child);
    // A lifted node leaves the page after all.
    void dropLifted(HtmlNode* node);
    void takeOffPage(HtmlNode* child);
    void settleRadioGroups(HtmlNode* root);
    void noteRemoved(HtmlNode* parent, HtmlNode* child);
    void indexSubtree(HtmlNode* root, bool add);
    void idChanged(HtmlElement* element, const QString& oldId, const QString& newId);
    // The attributes of an element whose only attribute is this class: one
    // list a class, shared by its elements (most rows of a view have only a
    // class), where each would otherwise hold a list of its own.
    QList<QPair<QString, QString>> classOnly(const QString& cls);
    bool runHandlers(HtmlEvent& ev, HtmlElement* target, bool windowTarget);

    struct Suppress;

    HtmlElement* m_body = nullptr;
    HtmlWindow m_window;
    // Handles are handed out in sequence and never reused, so live nodes sit in
    // fixed-size chunks indexed by handle; a chunk whose nodes are all gone is freed.
    static constexpr quint32 HandleChunkBits = 12;
    struct HandleChunk
    {
        int live = 0;
        HtmlNode* nodes[1u << HandleChunkBits] = {};
    };
    std::vector<std::unique_ptr<HandleChunk>> m_handleChunks;
    QHash<QString, QList<HtmlElement*>> m_ids;
    QHash<QString, QList<QPair<QString, QString>>> m_classOnly;
    quint32 m_nextHandle = 1;
    HtmlElement* m_active = nullptr;
    QString m_readyState = QStringLiteral("complete");
    QString m_title;
    HtmlPatchSink* m_sink = nullptr;
    int m_suppress = 0;
    int m_dispatching = 0;
    int m_waiting = 0;
    QList<QByteArray> m_ops; // each op as JSON text
    // The last op, when it inserts before a node of a parent: the next insert
    // at that place joins it.
    struct InsertPlace
    {
        qsizetype index = -1;
        quint32 parent = 0;
        quint32 before = 0;
    } m_lastInsert;
    QList<QByteArray> m_lateOps;
    // What the page knows of subtrees alike; their definitions lead the batch.
    HtmlShapes m_shapes;
    // Lifted nodes not set down yet, held until then or the next flush.
    QList<HtmlRef<HtmlNode>> m_liftedNodes;
    quint64 m_flushSeq = 0;
    quint64 m_appliedPageSeq = 0;
    HtmlPagePolicy m_policy;
};

} // namespace qrx::html
