// Figures of the HTML layer: patch batches, event round trips, blocking pulls,
// view start-up, memory per view, large renders and the conversion input of a
// big page. Prints each figure beside its target; asserts nothing.

#include "BenchProcess.h"
#include "BenchWait.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlShapes.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/WebBrowserControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qrx::html;

namespace {

// Times the HTML layer in stages, in nanoseconds that are shown as milliseconds, and prints one
// row per figure. Apart from P9, which uses a document with no view, and P10, which loads a file
// into a separate control, the stages run on one view and its document, so they clear away content
// that would weigh on a later figure. The recurring pattern is to change the model, flush() the
// document and then ping() the host: the ping marks the moment the page has caught up, and ends
// the timed span. Stages therefore also flush and ping before starting a clock, to keep setup work
// out of it.
double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Stats
{
    double median = 0, p90 = 0;
};

// Takes its samples by value because it sorts them. No samples give zeros, so a caller that must
// tell "nothing measured" from "0 ms" has to check for itself, as P2 does.
Stats stats(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    // Both figures are actual samples, with no interpolation: 60 samples give indexes 30 and 54,
    // and the five later views of P4 give index 2 as the median.
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)]};
}

void line(const char* id, const char* what, const QString& value, const char* target)
{
    std::printf("%-4s %-52s %-26s target %s\n", id, what, qPrintable(value), target);
    // Flushed per row so that a figure shows as soon as it is known, even when output is piped and
    // a later stage takes long.
    std::fflush(stdout);
}

// Resident memory of this process and its web-engine helper processes, in kB.
long treeRssKb()
{
    const long self = QCoreApplication::applicationPid();
    // Parents and sizes are collected for the whole system first, because a process may be listed
    // before its parent and ancestry can only be followed once the map is complete.
    QHash<long, long> parent;
    QHash<long, long> rss;
    for (const QString& d : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const long pid = d.toLong(&ok);
        if (!ok)
            continue;
        QFile st(QStringLiteral("/proc/%1/status").arg(pid));
        // A process may end between the directory listing and this open; it is then simply left
        // out.
        if (!st.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : st.readAll().split('\n')) {
            if (l.startsWith("PPid:"))
                parent.insert(pid, l.mid(5).trimmed().toLong());
            else if (l.startsWith("VmRSS:"))
                rss.insert(pid, l.mid(6).trimmed().split(' ').first().toLong());
        }
    }
    long total = 0;
    for (auto it = rss.begin(); it != rss.end(); ++it) {
        long p = it.key();
        // Climbs from the process towards this one, counting it if self is found within three
        // steps up: this process itself, its children, grandchildren and great-grandchildren. A
        // parent absent from the map reads as 0, which ends the climb. Pages shared between
        // processes are counted once for each of them.
        for (int depth = 0; depth < 4 && p > 1; ++depth, p = parent.value(p)) {
            if (p == self) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

struct View
{
    // Owns the widget, so destroying or clearing a View takes its widget down; host is a plain
    // pointer that View does not delete itself.
    std::unique_ptr<QWidget> widget;
    HtmlView* host = nullptr;
    HtmlDocument* doc() const { return host->document(); }
};

// Opens a view on an empty internal page and waits for it to complete. The clock starts before the
// HtmlView is constructed, so readyMs covers construction, showing and loading. The result of the
// wait is not passed on, which is why main checks doc() for null before using it.
View openView(double* readyMs)
{
    View v;
    QElapsedTimer t;
    t.start();
    v.host = new HtmlView(nullptr);
    v.widget.reset(v.host->widget());
    v.widget->resize(1000, 800);
    v.widget->show();
    bool done = false;
    // Connected before navigating, so that the completion cannot be missed.
    QObject::connect(v.host, &HtmlHost::documentComplete, [&] { done = true; });
    v.host->navigateInternal(HtmlPageTemplate::view(QString()));
    qrx::bench::WaitUntil([&] { return done; });
    if (readyMs)
        *readyMs = ms(t.nsecsElapsed());
    return v;
}

// Builds one sample row, detached: an outer DIV, an inner DIV and two SPANs with a text node each,
// six nodes in all. 20,000 rows thus make 120,000 nodes. Only the second text differs between
// rows; the caller decides when the row enters a document's tree.
HtmlRef<HtmlElement> row(HtmlDocument* d, int i)
{
    auto wrap = d->createElement(QStringLiteral("DIV"));
    auto nd = d->createElement(QStringLiteral("DIV"));
    nd->setClassName(QStringLiteral("nd1"));
    auto icon = d->createElement(QStringLiteral("SPAN"));
    icon->setClassName(QStringLiteral("nt1"));
    icon->appendChild(d->createTextNode(QStringLiteral("E")));
    auto content = d->createElement(QStringLiteral("SPAN"));
    content->appendChild(d->createTextNode(QStringLiteral("element %1").arg(i)));
    nd->appendChild(icon);
    nd->appendChild(content);
    wrap->appendChild(nd);
    return wrap;
}

} // namespace

int main(int argc, char** argv)
{
    // Engine setup and the shared OpenGL contexts attribute have to come before the QApplication
    // is constructed; Qt reads the attribute at that point.
    EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::printf("HTML layer figures (software rendering; targets are for an 8-core machine)\n");

    // P9: model only.
    {
        HtmlDocument d;
        QElapsedTimer t;
        t.start();
        auto root = d.createElement(QStringLiteral("DIV"));
        for (int i = 0; i < 20000; ++i)
            root->appendChild(row(&d, i));
        const double build = ms(t.nsecsElapsed());
        t.restart();
        int n = 0;
        // A sibling step that searched from the first child would make this walk quadratic, about
        // 200 million steps for 20,000 rows, so the walk time exposes it.
        for (HtmlNode* c = root->firstChild(); c; c = c->nextSibling())
            ++n;
        const double walk = ms(t.nsecsElapsed());
        line("P9", "model-only build of 20,000 rows",
             QStringLiteral("%1 ms (walk %2 ms)").arg(build, 0, 'f', 1).arg(walk, 0, 'f', 2),
             "<= 100 ms, O(1) sibling steps");
    }

    // P4, P5: views ready and memory.
    double firstReady = 0;
    // Read before the first view exists, so the first view's figure includes the start of the
    // engine's helper processes, while the five later ones show the cost of a view alone.
    const long rss0 = treeRssKb();
    View main = openView(&firstReady);
    const long rss1 = treeRssKb();
    std::vector<double> later;
    std::vector<View> extra;
    for (int i = 0; i < 5; ++i) {
        double r = 0;
        // The views are kept alive until rss2 is read; the growth is then divided among the five.
        // 51,200 kB of growth, for example, prints as 10.0 MB a view.
        extra.push_back(openView(&r));
        later.push_back(r);
    }
    const long rss2 = treeRssKb();
    line("P4", "internal view ready (page + bridge): first / later",
         QStringLiteral("%1 ms / %2 ms").arg(firstReady, 0, 'f', 1).arg(stats(later).median, 0, 'f', 1),
         "first <= 400 ms, later <= 150 ms");
    line("P5", "memory per extra internal view",
         QStringLiteral("%1 MB (first view %2 MB)")
             .arg((rss2 - rss1) / 5.0 / 1024.0, 0, 'f', 1)
             .arg((rss1 - rss0) / 1024.0, 0, 'f', 1),
         "<= 20 MB");
    extra.clear();

    HtmlDocument* d = main.doc();
    if (!d) {
        std::printf("the view never became ready\n");
        return 1;
    }
    // P1: a batch of 100 ops, send -> applied (acknowledged by a ping).
    {
        auto box = d->createElement(QStringLiteral("DIV"));
        d->body()->appendChild(box);
        std::vector<HtmlRef<HtmlElement>> items;
        for (int i = 0; i < 100; ++i) {
            auto e = d->createElement(QStringLiteral("SPAN"));
            box->appendChild(e);
            items.push_back(e);
        }
        d->flush();
        // Waits for the 100 new elements to reach the page, so that the first round does not pay
        // for them.
        main.host->ping();
        std::vector<double> pingOnly, batch;
        for (int round = 0; round < 60; ++round) {
            QElapsedTimer t;
            t.start();
            // A ping with nothing to send gives the bare round trip, which is also contained in
            // each batch figure and serves as the ping half of P3.
            main.host->ping();
            pingOnly.push_back(ms(t.nsecsElapsed()));
            // The class moves on by one each round (item 0 gets c0, c1, c2 and so on, back to c0
            // after c6), so every assignment changes the value. The clock restarts afterwards: the
            // model's share is not in the batch figure.
            for (int i = 0; i < 100; ++i)
                items[i]->setClassName(QStringLiteral("c%1").arg((round + i) % 7));
            t.restart();
            d->flush();
            main.host->ping();
            batch.push_back(ms(t.nsecsElapsed()));
        }
        const Stats b = stats(batch), p = stats(pingOnly);
        line("P1", "patch batch of 100 ops, send -> applied",
             QStringLiteral("median %1, p90 %2 ms").arg(b.median, 0, 'f', 2).arg(b.p90, 0, 'f', 2),
             "median <= 1 ms, p90 <= 3 ms");
        // P3: blocking pulls.
        std::vector<double> layout;
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            // Asks for a layout value, which only the page can give, so the call blocks until the
            // answer is back. The box must still be in the page here; it is removed after the
            // figures are printed.
            items[i % 100]->offsetTop();
            layout.push_back(ms(t.nsecsElapsed()));
        }
        line("P3", "blocking pull, tiny (ping / layout)",
             QStringLiteral("%1 / %2 ms").arg(p.median, 0, 'f', 2).arg(stats(layout).median, 0, 'f', 2),
             "median <= 1 ms");
        box->removeNode(true);
    }

    // P2: event -> C++ handler -> patch applied. Synthetic: a click made in the page.
    {
        auto target = d->createElement(QStringLiteral("DIV"));
        target->setId(QStringLiteral("target"));
        target->setInnerText(QStringLiteral("click target"));
        d->body()->insertBefore(target, d->body()->firstChild());
        d->flush();
        // The script below finds the target by its id, so the element must have arrived in the
        // page first.
        main.host->ping();
        QElapsedTimer t;
        double handled = 0;
        int n = 0;
        d->body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
            // The counter does two jobs: it makes each class name new, so every click yields a
            // patch, and its increase tells the waiting loops that the handler has run.
            ev.srcElement()->setClassName(QStringLiteral("sel%1").arg(n++));
            handled = ms(t.nsecsElapsed());
            return true;
        });
        std::vector<double> synthetic, real;
        for (int i = 0; i < 30; ++i) {
            const int before = n;
            t.start();
            main.host->page()->runJavaScript(QStringLiteral("document.getElementById('target').click()"));
            // runJavaScript() returns before the script has run, so the handler's counter is
            // awaited first; the ping then waits for the page to take in the class change.
            qrx::bench::WaitUntil([&] { return n > before; }, 5000);
            main.host->ping();
            synthetic.push_back(ms(t.nsecsElapsed()));
        }
        // Mouse events go to the engine view's focus proxy, the child widget that takes its input.
        // Without one the loop is skipped, and the real figure prints as -1.
        QWidget* input = main.host->engineView()->focusProxy();
        const QPoint at(target->offsetLeft() + 5, target->offsetTop() + 5);
        for (int i = 0; input && i < 30; ++i) {
            const int before = n;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), input->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), input->mapToGlobal(QPointF(at)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            t.start();
            QCoreApplication::sendEvent(input, &press);
            QCoreApplication::sendEvent(input, &release);
            // A click that never reaches the handler ends the series without adding its timeout as
            // a sample.
            if (!qrx::bench::WaitUntil([&] { return n > before; }, 5000))
                break;
            main.host->ping();
            real.push_back(ms(t.nsecsElapsed()));
            QThread::msleep(600); // no double clicks
        }
        line("P2", "event -> handler -> patch applied (synthetic / real)",
             QStringLiteral("%1 / %2 ms")
                 .arg(stats(synthetic).median, 0, 'f', 2)
                 .arg(real.empty() ? -1.0 : stats(real).median, 0, 'f', 2),
             "synthetic <= 2 ms, real click <= 10 ms");
        target->removeNode(true);
        d->flush();
    }

    // P6, P7, P8: rows rendered into the page.
    auto render = [&](int rows, double* model, double* applied, double* laidOut) {
        // Empties the page and waits for that to finish, so that removing the previous rows is not
        // charged to this render.
        d->body()->setInnerText({});
        d->flush();
        main.host->ping();
        QElapsedTimer t;
        t.start();
        auto box = d->createElement(QStringLiteral("DIV"));
        for (int i = 0; i < rows; ++i)
            box->appendChild(row(d, i));
        // The rows are attached in one step, once the box is complete. All three results are read
        // from the same running clock, so each includes the one before: laidOut is the total, not
        // the layout alone.
        d->body()->appendChild(box);
        *model = ms(t.nsecsElapsed());
        d->flush();
        main.host->ping();
        *applied = ms(t.nsecsElapsed());
        // Forcing layout of the last row stands in for the paint that follows it.
        static_cast<HtmlElement*>(box->lastChild())->offsetTop();
        *laidOut = ms(t.nsecsElapsed());
    };
    double m = 0, a = 0, l = 0;
    render(200, &m, &a, &l);
    line("P6", "lazy render, 200 rows to applied", QStringLiteral("%1 ms").arg(a, 0, 'f', 1), "<= 50 ms");
    render(2000, &m, &a, &l);
    line("P7", "2,000 rows revealed to laid out (model / applied)",
         QStringLiteral("%1 ms (%2 / %3)").arg(l, 0, 'f', 1).arg(m, 0, 'f', 0).arg(a, 0, 'f', 0), "<= 500 ms");
    render(20000, &m, &a, &l);
    line("P8", "20,000 rows: model+journal / applied / laid out",
         QStringLiteral("%1 ms / %2 s / %3 s").arg(m, 0, 'f', 0).arg(a / 1000, 0, 'f', 2).arg(l / 1000, 0, 'f', 2),
         "<= 250 ms / <= 1.5 s / <= 5 s");

    // P11: a long insert into a view's children's container, which the page
    // keeps as received and builds near the window only: where the time of
    // a reveal's batches goes once the rows are in the model, and how long
    // the page takes to build every waiting row as it does before a print.
    for (const int rows : {10000, 20000, 42000}) {
        // Unlike the renders above, the list is already in the page when its rows are appended,
        // and the clock restarts at each stage, so model, send and page are separate spans that
        // can be added up.
        d->body()->setInnerText({});
        auto list = d->createElement(QStringLiteral("DIV"));
        list->setClassName(QStringLiteral("p1"));
        d->body()->appendChild(list);
        d->flush();
        main.host->ping();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rows; ++i)
            list->appendChild(row(d, i));
        const double model = ms(t.nsecsElapsed());
        t.restart();
        d->flush(); // encoded and handed to the channel
        const double send = ms(t.nsecsElapsed());
        t.restart();
        // A ping that returns false is repeated, so the page span covers the whole wait however
        // many pings it takes.
        while (!main.host->ping()) // received, stored and confirmed by the page
            ;
        const double page = ms(t.nsecsElapsed());
        // A row as it goes: a row of the shape the first row sent.
        HtmlShapes shapes;
        // Called only for its effect on shapes; its result is dropped. With the shape recorded,
        // the next call gives the size of a typical row rather than that of the first one.
        HtmlPatch::encodeInsert(1, 0, list->firstChild(), &shapes);
        const qsizetype bytes = HtmlPatch::encodeInsert(1, 0, list->lastChild(), &shapes).size();
        // Treats every row as being as long as the last. With 50 bytes a row and 10,000 rows the
        // factor is 2, so a send of 10 ms prints as 20 ns a byte.
        const double perByte = 1e6 / (double(bytes) * rows); // ms in all to ns a byte
        line("P11", qPrintable(QStringLiteral("%L1 deferred rows: model / send / page, us a row").arg(rows)),
             QStringLiteral("%1 / %2 / %3 (%4 B a row; send %5, page %6 ns/B)")
                 .arg(model * 1000 / rows, 0, 'f', 1)
                 .arg(send * 1000 / rows, 0, 'f', 1)
                 .arg(page * 1000 / rows, 0, 'f', 1)
                 .arg(bytes)
                 .arg(send * perByte, 0, 'f', 0)
                 .arg(page * perByte, 0, 'f', 0),
             "reported");
        t.restart();
        // The layout figure below is read from the same clock, so it includes this build. A false
        // result prints "no answer" in place of both.
        const bool built = main.host->readyForPrint();
        const double buildAll = ms(t.nsecsElapsed());
        // Forcing layout of the last row stands in for the engine's print layout.
        static_cast<HtmlElement*>(list->lastChild())->offsetTop();
        const double laidOut = ms(t.nsecsElapsed());
        line("P11", qPrintable(QStringLiteral("%L1 rows: build all runs / laid out, us a row").arg(rows)),
             built ? QStringLiteral("%1 / %2 (%3 s / %4 s, load %5)")
                         .arg(buildAll * 1000 / rows, 0, 'f', 1)
                         .arg(laidOut * 1000 / rows, 0, 'f', 1)
                         .arg(buildAll / 1000, 0, 'f', 2)
                         .arg(laidOut / 1000, 0, 'f', 2)
                         .arg(qrx::bench::LoadAverage())
                   : QStringLiteral("no answer"),
             "linear in rows");
        // Clears the rows outside any timed span, so neither the next row count nor P10 starts
        // with them in the page.
        d->body()->setInnerText({});
        d->flush();
        main.host->ping();
    }

    // P10: conversion input of a 4 MB page.
    {
        // Declared before the control, and so destroyed after it: the file exists for as long as
        // the control may use it.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("big.html")));
        f.open(QIODevice::WriteOnly);
        f.write("<!DOCTYPE html><html><head><title>big</title></head><body>");
        qint64 size = 0;
        // The loop is bounded by bytes written, not by paragraphs, and arg(i) fills all three %1
        // places of a paragraph at once.
        for (int i = 0; size < 4 * 1024 * 1024; ++i)
            size += f.write(QStringLiteral("<p class=\"c%1\">paragraph %1 with <b>bold</b> and <a href=\"#a%1\">a "
                                           "link</a> &hellip; text</p>\n")
                                .arg(i)
                                .toUtf8());
        f.write("</body></html>");
        // Closed before navigating, so that buffered text is on disk when the page is loaded.
        f.close();
        WebBrowserControl b;
        b.resize(800, 600);
        b.show();
        bool complete = false;
        QObject::connect(&b, &WebBrowserControl::DocumentComplete, [&] { complete = true; });
        b.Navigate(QUrl::fromLocalFile(f.fileName()).toString());
        qrx::bench::WaitUntil([&] { return complete; }, 120000);
        QElapsedTimer t;
        // Started only after the load, so the figure is the snapshot alone. An invalid snapshot
        // prints "no answer" instead of a time.
        t.start();
        const PageSnapshot s = b.snapshot(60000);
        const double took = ms(t.nsecsElapsed());
        line("P10", "conversion input of a 4 MB page",
             s.isValid() ? QStringLiteral("%1 ms").arg(took, 0, 'f', 0) : QStringLiteral("no answer"), "<= 500 ms");
    }
    return 0;
}
