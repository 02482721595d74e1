// Prints the native XPath engine's times next to libxml2's XPath on libxml2's own tree and
// pugixml's on its own (each parsed from the same text), for whole-document queries on 1 MB and
// 10 MB documents, and the cost of an edit followed by a relative query. Both ratios are our time
// over theirs: below 1 means faster. The DOM selects node sets only, so a scalar query runs in its
// node-set form in every engine alike.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNodeList.h"
#include "platform/xml/xpath/engine.h"
#include "platform/xml/xpath/native.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#ifdef QRX_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace qrx::xml;

namespace {

// Items with attributes, mixed content, namespaces, comments, processing instructions and CDATA.
QByteArray makeDocument(qsizetype targetBytes)
{
    std::mt19937 rng(42);
    QByteArray s = "<?xml version=\"1.0\"?>\n<catalog xmlns:m=\"urn:meta\">\n";
    int serial = 0;
    static const char* const words[] = {"alpha", "beta", "quick", "gamma", "delta", "query", "omega", "sigma"};
    while (s.size() < targetBytes) {
        s += "<section n=\"" + QByteArray::number(serial) + "\">\n";
        for (int i = 0; i < 20; ++i, ++serial) {
            s += "  <item id=\"i" + QByteArray::number(serial) + "\" price=\"" + QByteArray::number(rng() % 1000)
                 + "\">";
            s += "<name>" + QByteArray(words[rng() % 8]) + " " + QByteArray(words[rng() % 8]) + "</name>";
            s += "<a href=\"#" + QByteArray::number(rng() % 5000) + "\">" + QByteArray(words[rng() % 8]) + "</a>";
            if (rng() % 3 == 0)
                s += "<m:note m:lang=\"en\">see <b>bold</b> text</m:note>";
            if (rng() % 5 == 0)
                s += "<!-- remark " + QByteArray::number(serial) + " -->";
            if (rng() % 7 == 0)
                s += "<?render fast?>";
            if (rng() % 4 == 0)
                s += "<![CDATA[raw <" + QByteArray(words[rng() % 8]) + ">]]>";
            s += "<desc>plain text without markup</desc>";
            s += "</item>\n";
        }
        s += "</section>\n";
    }
    s += "</catalog>\n";
    return s;
}

double bestMs(int runs, const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void run(qsizetype bytes, const QString& only)
{
    const QByteArray text = makeDocument(bytes);
    DomDocument doc = DomDocument::create();
    doc.setPreserveWhiteSpace(true); // the same nodes as libxml2's tree
    if (!doc.loadXML(QString::fromUtf8(text))) {
        std::printf("load failed: %s\n", qPrintable(doc.parseError().reason));
        return;
    }
    xmlDocPtr ldoc = xmlReadMemory(text.constData(), int(text.size()), "bench.xml", nullptr, XML_PARSE_NONET);
    xmlXPathContextPtr lctx = xmlXPathNewContext(ldoc);
    struct Release
    {
        xmlDocPtr d;
        xmlXPathContextPtr c;
        ~Release()
        {
            xmlXPathFreeContext(c);
            xmlFreeDoc(d);
        }
    } release{ldoc, lctx};
#ifdef QRX_HAVE_PUGIXML
    pugi::xml_document pdoc;
    pdoc.load_buffer(text.constData(), size_t(text.size()),
                     pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi);
#endif
    const QString middleId = QStringLiteral("i%1").arg(text.count("<item ") / 2);

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load =
        loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
    std::printf("\n%.1f MB document, %lld items; load average %s\n", double(text.size()) / 1048576.0,
                (long long)text.count("<item "), load.constData());
    std::printf("%-34s %10s %10s %10s %10s %10s %8s\n", "query", "native ms", "libxml2 ms", "ours/lx2", "pugixml ms",
                "ours/pugi", "hits");
    const QString queries[] = {
        QStringLiteral("//item[@id='%1']").arg(middleId),
        QStringLiteral("count(//*)"),
        QStringLiteral("//a[contains(.,'q')]"),
        QStringLiteral("//*[@*]/text()"),
        QStringLiteral("//item[@price > 500]/name"),
        QStringLiteral("//section[last()]/item[1]"),
        QStringLiteral("//text()[contains(., 'bold')]"),
        QStringLiteral("//item[@price > 990]/preceding-sibling::item[1]"),
    };
    const int runs = bytes > 5 * 1024 * 1024 ? 5 : 9;
    for (const QString& q : queries) {
        if (!only.isEmpty() && !q.contains(only))
            continue;
        const bool scalar = q.startsWith(u"count(");
        const QString selectable = scalar ? QStringLiteral("/*[%1 > 0]").arg(q) : q; // node-set form
        qsizetype hits = 0;
        const double ours = bestMs(runs, [&] { hits = doc.selectNodes(selectable).length(); });
        const QByteArray utf8 = selectable.toUtf8();
        int theirHits = 0;
        const double theirs = bestMs(runs, [&] {
            xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(utf8.constData()), lctx);
            theirHits = r && r->type == XPATH_NODESET && r->nodesetval ? r->nodesetval->nodeNr : (r ? 1 : 0);
            xmlXPathFreeObject(r);
        });
        double pugi = 0;
#ifdef QRX_HAVE_PUGIXML
        pugi = bestMs(runs, [&] {
            pugi::xpath_query pq(utf8.constData()); // compiled each time, as the others are
            (void)pq.evaluate_node_set(pdoc).size();
        });
#endif
        std::printf("%-34s %10.2f %10.2f %9.2fx %10.2f %9.2fx %8lld%s\n", qPrintable(selectable.left(34)), ours, theirs,
                    ours / theirs, pugi, pugi > 0 ? ours / pugi : 0.0, (long long)hits,
                    hits == theirHits ? "" : "  (hit counts differ)");
    }

    if (!only.isEmpty())
        return;
    // Edit, then a relative query from the edited node (what procedures and searches loop on).
    DomElement item = doc.selectSingleNode(QStringLiteral("//item[@id='%1']").arg(middleId)).toElement();
    const int cycles = 2000;
    QElapsedTimer t;
    t.start();
    qsizetype found = 0;
    for (int i = 0; i < cycles; ++i) {
        item.setAttribute(QStringLiteral("price"), QString::number(i));
        found += item.selectNodes(QStringLiteral("following-sibling::item[1]/name | ../@n")).length();
    }
    const double us = double(t.nsecsElapsed()) / 1e3 / cycles;
    std::printf("edit + relative query cycle: %.2f us (%d cycles, %lld hits)\n", us, cycles, (long long)found);

    t.start();
    for (int i = 0; i < cycles; ++i) {
        item.setAttribute(QStringLiteral("price"), QString::number(i));
        found += item.selectNodes(QStringLiteral("ancestor::section/item[@price = '%1']").arg(i)).length();
    }
    std::printf("edit + sibling search cycle:  %.2f us\n", double(t.nsecsElapsed()) / 1e3 / cycles);

    // the mirror rebuilt after each edit, for reference (a few cycles only)
    const int mirrorCycles = bytes > 5 * 1024 * 1024 ? 2 : 5;
    t.start();
    for (int i = 0; i < mirrorCycles; ++i) {
        item.setAttribute(QStringLiteral("price"), QString::number(i));
        found += xpath::selectWithMirror(item, QStringLiteral("following-sibling::item[1]/name | ../@n"), {}).size();
    }
    std::printf("same cycle on a rebuilt mirror: %.2f ms\n", double(t.nsecsElapsed()) / 1e6 / mirrorCycles);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // optional arguments: "10" for the 10 MB document only, then a part of a query to run alone
    const QStringList args = app.arguments();
    const QString only = args.value(2);
    if (args.value(1) != u"10")
        run(1024 * 1024, only);
    run(10 * 1024 * 1024, only);
    return 0;
}
