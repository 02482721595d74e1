#pragma once

#include "platform/html/HtmlElement.h"

#include <QString>

#include <limits>

namespace qrx::html {

// Where a document's journal goes, and how it reaches the page for the rare
// synchronous reads: the bridge of a real view, or the headless host.
class HtmlPatchSink
{
public:
    virtual ~HtmlPatchSink() = default;
    // One batch of ops (a JSON array text) with its sequence number.
    virtual void applyPatch(quint64 seq, const QByteArray& opsJson) = 0;
    // The first op of a turn was journaled: flush on a zero timer.
    virtual void scheduleFlush() = 0;
    // Blocking layout read of one element; the journal is already flushed.
    virtual int layoutQuery(const HtmlElement* element, LayoutProperty property) = 0;
    // Blocking pull of dirty form state into the document; false: no answer.
    virtual bool pullState() = 0;
    // The last batch the page has confirmed; a sink that applies batches as
    // they come has applied every one.
    virtual quint64 appliedSeq() const { return std::numeric_limits<quint64>::max(); }
    // True while a blocking call to the page runs the event loop.
    virtual bool isBlocked() const { return false; }
};

} // namespace qrx::html
