// Prints how long a cancel waits for its answer inside work that runs long in
// one piece, and what a regular-expression replace costs over growing texts:
// - a search whose one XPath is a costly predicate over 200,000 elements, and
//   the same expression as a view's selection (under the selection watch the
//   view puts around it), cancelled at several points after the work offers
//   its Cancel (its window shows): the slowest answer, from the cancel's
//   request to the work having returned (target: 100 ms);
// - a transform whose one xsl:value-of holds such an expression, cancelled
//   the same way (target: 100 ms);
// - selections whose time goes into gathering many contexts' nodes and sorting
//   them into document order: the longest stretch of work between two
//   questions to the continue hook (a cancel waits about that long; target:
//   100 ms), and the time of "//a/preceding::a" over 10,000 elements;
// - TextFilterRegExp's replace (the regular-expression layer it calls) over
//   texts of 131,072 to 1,048,576 characters holding a match every ten or so
//   (100,000 matches in the largest; target: 1,000 ms, linear).
// Figures only; nothing is asserted. An argument ("xpath", "xslt", "sort" or
// "regex") runs one part alone.
#include "BenchProcess.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "platform/regex/VbRegExp.h"
#include "platform/xml/Xslt.h"
#include "platform/xml/xpath/engine.h"
#include "tools/ManagerTools.h"
#include "tools/ToolsWindowServices.h"
#include "tools/TransformWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <utility>

using qrx::xml::DomDocument;
using qrx::xml::DomNode;

namespace {

const QString kCostly = QStringLiteral("//a[count(preceding::a) >= 0]");
constexpr int kElements = 200000;
// Where the cancels come: early, once the work is well under way, late.
constexpr int kCancelPoints[] = {50, 300, 1000};

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// "131072" as "131,072".
QString Grouped(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// Only the active document and the please-wait window's Cancel matter here.
class BenchWindow : public ToolsWindowServices
{
public:
    std::shared_ptr<Document> active;
    // Told of each Cancel the search sets (and of its removal).
    std::function<void(std::function<void()>)> offer;
    std::shared_ptr<Document> GetActiveDocument() override { return active; }
    DomNode GetViewNode(const QString&, bool, RelativeStep) override { return {}; }
    QString OpenUrlInBrowser(const QString&, BrowserWindowChoice, bool, const QString&) override { return {}; }
    void OpenDomInNewWindow(const DomDocument&, const QString&) override { }
    void ShowPaletteItem(const QString&) override { }
    void ShowPleaseWait() override { }
    void HidePleaseWait() override { }
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        if (offer)
            offer(std::move(onCancel));
    }
};

QString FlatElements(int count)
{
    QString xml;
    xml.reserve(count * 4 + 16);
    xml += QStringLiteral("<r>");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<a/>");
    xml += QStringLiteral("</r>");
    return xml;
}

// Presses the Cancel a work offers, `afterMs` after it is offered (when its
// window shows), from the window events the work lets run.
class CancelPress
{
public:
    explicit CancelPress(int afterMs)
        : m_afterMs(afterMs)
    {
        m_clock.start();
    }
    // The work's Cancel; an empty function takes it away.
    void Offer(std::function<void()> cancel)
    {
        m_cancel = std::move(cancel);
        if (!m_cancel || m_dueMs >= 0)
            return;
        m_dueMs = Ms(m_clock) + m_afterMs;
        QTimer::singleShot(m_afterMs, Qt::PreciseTimer, [this] {
            m_pressed = true;
            if (m_cancel)
                m_cancel();
        });
    }
    // From when the press was due to now; negative when the work ended before it.
    double Answer()
    {
        const double now = Ms(m_clock);
        // Work that ended before the timer leaves it pending: let it fire now.
        if (!m_pressed) {
            m_cancel = nullptr;
            QCoreApplication::processEvents();
            return -1;
        }
        return now - m_dueMs;
    }

private:
    int m_afterMs;
    QElapsedTimer m_clock;
    double m_dueMs = -1;
    bool m_pressed = false;
    std::function<void()> m_cancel;
};

double CancelInsideXPath(ManagerTools& t, BenchWindow& window)
{
    XmlTools& tools = DocumentGlobals::Tools();
    auto document = std::make_shared<Document>();
    DomDocument dom = tools.CreateDomDocument(false, false, false);
    if (!dom.loadXML(FlatElements(kElements))) {
        std::printf("the document does not load\n");
        return 0;
    }
    document->SetDomDocument(dom);
    DocumentGlobals::DocumentList().Add(document);
    window.active = document;

    const QString id = t.AddSearch(QStringLiteral("bench"), QString());
    t.SetSearchChildAttribute(id, QStringLiteral("location"), QStringLiteral("type"), QStringLiteral("current"));
    t.SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("pattern"), kCostly);

    double slowest = 0;
    std::printf("  search:");
    for (const int after : kCancelPoints) {
        CancelPress press(after);
        window.offer = [&](std::function<void()> cancel) { press.Offer(std::move(cancel)); };
        t.RunSearch(id, DomNode());
        const double answered = press.Answer();
        window.offer = nullptr;
        std::printf(" after %d ms: %.1f ms;", after, answered);
        slowest = std::max(slowest, answered);
    }
    std::printf("\n  view's selection:");
    SelectionWatch::SetShowAfter(0);
    for (const int after : kCancelPoints) {
        CancelPress press(after);
        {
            const SelectionWatch watch([&](std::function<void()> onCancel) { press.Offer(std::move(onCancel)); },
                                       [&] { press.Offer(nullptr); });
            tools.SelectSingleNodeSkippingEntityRefs(dom, kCostly);
        }
        const double answered = press.Answer();
        std::printf(" after %d ms: %.1f ms;", after, answered);
        slowest = std::max(slowest, answered);
    }
    std::printf("\n");
    SelectionWatch::SetShowAfter(400);
    DocumentGlobals::DocumentList().Remove(document.get());
    window.active.reset();
    return slowest;
}

double CancelInsideXslt()
{
    XmlTools& tools = DocumentGlobals::Tools();
    DomDocument source = tools.CreateDomDocument(false, false, false);
    DomDocument sheet = tools.CreateDomDocument(false, false, false);
    if (!source.loadXML(FlatElements(kElements))
        || !sheet.loadXML(QStringLiteral("<xsl:stylesheet version='1.0' "
                                         "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                         "<xsl:template match='/'><n><xsl:value-of select='count(")
                          + kCostly + QStringLiteral(")'/></n></xsl:template></xsl:stylesheet>"))) {
        std::printf("the documents do not load\n");
        return 0;
    }
    TransformWatch::SetShowAfter(0);
    double slowest = 0;
    std::printf("  transform:");
    for (const int after : kCancelPoints) {
        CancelPress press(after);
        {
            const TransformWatch watch([&](std::function<void()> onCancel) { press.Offer(std::move(onCancel)); },
                                       [&] { press.Offer(nullptr); });
            QString text;
            tools.TransformNode(source, sheet, text);
        }
        const double answered = press.Answer();
        std::printf(" after %d ms: %.1f ms;", after, answered);
        slowest = std::max(slowest, answered);
    }
    std::printf("\n");
    TransformWatch::SetShowAfter(400);
    return slowest;
}

// The thread's processor time in ms: on a loaded machine the wall clock would
// count the time the thread waited for a processor as work.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest stretch of work, in ms of processor time, between two questions
// to the continue hook while the expression is selected from the document's
// root; the hits through `hits`, and through `tail` the work from the last
// question to the nodes handed out.
double LongestStretch(const DomDocument& dom, const QString& expr, qsizetype& hits, double& tail)
{
    double last = ThreadMs();
    double longest = 0;
    const qrx::xml::xpath::ContinueHook previous = qrx::xml::xpath::exchangeContinueHook([&] {
        const double now = ThreadMs();
        longest = std::max(longest, now - last);
        last = now;
        return true;
    });
    hits = dom.selectNodes(expr).length();
    tail = ThreadMs() - last;
    qrx::xml::xpath::exchangeContinueHook(previous);
    return longest;
}

QString ElementsWithAttributes(int count)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<a n='%1'><b/></a>").arg(i);
    return xml + QStringLiteral("</r>");
}

void SortSteps()
{
    XmlTools& tools = DocumentGlobals::Tools();
    const struct
    {
        int elements;
        const char* expr;
    } cases[] = {
        {200000, "//b/@* | //b | //a/@n | //a"},
        {200000, "//b/ancestor::* | //b/preceding-sibling::node()"},
        {10000, "//a/preceding::a"},
        {10000, "//b/preceding::a[last()]"},
    };
    for (const auto& c : cases) {
        DomDocument dom = tools.CreateDomDocument(false, false, false);
        if (!dom.loadXML(ElementsWithAttributes(c.elements))) {
            std::printf("the document does not load\n");
            return;
        }
        qsizetype hits = 0;
        double tail = 0;
        QElapsedTimer total;
        total.start();
        const double longest = LongestStretch(dom, QString::fromLatin1(c.expr), hits, tail);
        std::printf("%s over %s elements: %s hits in %.0f ms, longest stretch without a question %.1f ms, "
                    "then %.1f ms to hand the nodes out\n",
                    c.expr, qPrintable(Grouped(c.elements)), qPrintable(Grouped(hits)), Ms(total), longest, tail);
        std::fflush(stdout);
    }
}

// A text of `length` characters with a match ("x") every length / matches
// characters, the rest plain letters.
QString TextWithMatches(qsizetype length, qsizetype matches)
{
    QString text(length, QLatin1Char('a'));
    for (qsizetype i = 0; i < matches; ++i)
        text[i * length / matches] = QLatin1Char('x');
    return text;
}

void RegExpReplace()
{
    constexpr qsizetype kLargest = 1048576;
    constexpr qsizetype kMatchesInLargest = 100000;
    for (const qsizetype length : {qsizetype(131072), qsizetype(262144), qsizetype(524288), kLargest}) {
        const QString text = TextWithMatches(length, kMatchesInLargest * length / kLargest);
        VbRegExp re(QStringLiteral("x"), true, false, true);
        QElapsedTimer timer;
        timer.start();
        const QString out = re.Replace(text, QStringLiteral("y"));
        const double ms = Ms(timer);
        if (re.HasError() || out.size() != text.size())
            std::printf("TextFilterRegExp on %s characters failed\n", qPrintable(Grouped(length)));
        else
            std::printf("TextFilterRegExp on %s characters: %.0f ms\n", qPrintable(Grouped(length)), ms);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qrx::xml::xslt::setWorkerProgram(QStringLiteral(QRX_PROGRAM_DIR "/QuorixXslt"));
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::printf("load average: %s\n", qPrintable(qrx::bench::LoadAverage()));
    ManagerTools& t = ManagerTools::Shared();
    BenchWindow window;
    t.SetWindowServices(&window);
    if (only.isEmpty() || only == QLatin1String("xpath")) {
        const double ms = CancelInsideXPath(t, window);
        std::printf("cancel inside one XPath evaluation answered in %.0f ms\n", ms);
        std::fflush(stdout);
    }
    if (only.isEmpty() || only == QLatin1String("xslt")) {
        const double ms = CancelInsideXslt();
        std::printf("cancel inside one XSLT instruction answered in %.0f ms\n", ms);
        std::fflush(stdout);
    }
    if (only.isEmpty() || only == QLatin1String("sort"))
        SortSteps();
    if (only.isEmpty() || only == QLatin1String("regex"))
        RegExpReplace();
    std::printf("load average: %s\n", qPrintable(qrx::bench::LoadAverage()));
    t.SetWindowServices(nullptr);
    DocumentGlobals::Reset();
    GlobalModule::gManager.reset();
    return 0;
}
