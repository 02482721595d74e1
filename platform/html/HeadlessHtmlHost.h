#pragma once

#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlPatchSink.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <limits>
#include <memory>

namespace qrx::html {

// A host without an engine: the page completes on the next event-loop turn,
// layout is faked (offsetTop = 20 x the element's document-order index, a
// window of a set height onto the page) and
// print, zoom and focus requests are recorded for tests.
class HeadlessHtmlHost : public HtmlHost, public HtmlPatchSink
{
    Q_OBJECT
public:
    explicit HeadlessHtmlHost(QObject* parent = nullptr);
    ~HeadlessHtmlHost() override;

    QWidget* widget() override { return nullptr; }
    HtmlDocument* document() override;
    int readyState() const override { return m_readyState; }
    void navigateInternal(const HtmlPageTemplate& page) override;
    void setOffline(bool on) override { m_offline = on; }
    bool offline() const override { return m_offline; }
    bool execWB(BrowserCommand command, BrowserCommandOption option, const QVariant& in) override;
    void setFocus() override;
    int layoutQuery(const HtmlElement* element, LayoutProperty property) override;
    bool pullState() override { return true; }

    void applyPatch(quint64 seq, const QByteArray& opsJson) override;
    void scheduleFlush() override;

    // Test controls and records.
    void setBodyOffsetHeight(int h) { m_bodyHeight = h; }
    void setViewportHeight(int h) { m_viewportHeight = h; }
    void setCommandResult(bool ok) { m_commandResult = ok; }
    void setRecordPatches(bool on) { m_record = on; }
    // The last batch the page confirms (tests of pacing); every one unless set.
    void setAppliedSeq(quint64 seq) { m_appliedSeq = seq; }
    quint64 appliedSeq() const override { return m_appliedSeq; }
    const QList<QPair<quint64, QByteArray>>& patches() const { return m_patches; }
    const QList<QPair<BrowserCommand, QVariant>>& commands() const { return m_commands; }
    int focusRequests() const { return m_focusRequests; }
    int zoomLevel() const { return m_zoom; }
    const QList<HtmlPageTemplate>& navigations() const { return m_navigations; }

private:
    std::unique_ptr<HtmlDocument> m_doc;
    int m_readyState = 0;
    bool m_offline = false;
    int m_bodyHeight = 600;
    int m_viewportHeight = 400;
    bool m_commandResult = true;
    bool m_record = false;
    quint64 m_appliedSeq = std::numeric_limits<quint64>::max();
    bool m_flushPending = false;
    int m_focusRequests = 0;
    int m_zoom = 2;
    quint64 m_navigation = 0;
    QList<QPair<quint64, QByteArray>> m_patches;
    QList<QPair<BrowserCommand, QVariant>> m_commands;
    QList<HtmlPageTemplate> m_navigations;
};

} // namespace qrx::html
