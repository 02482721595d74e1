// Figures of the DOM layer beside libxml2 and pugixml on the same generated files, measured in
// the same run: load time (CPU, best of several runs; freeing the tree is timed apart, for
// every tool; once more with each tool alone in a fresh process), heap per node, peak memory
// during a load against the finished tree (each in a fresh process), `xml` and save, and the
// XSLT identity transform end to end beside libxslt and xsltproc. Printed only; nothing is
// asserted.
//
// "ours, tree+convert" is the way loads used to work (libxml2 builds its tree, one pass
// converts it, libxml2's is freed), kept here to show why loads now build from SAX events; it
// drops white-space-only text, as it did then.
//
// Every tool builds the same nodes (white space kept by all three) and runs under the same
// allocator settings: the editor's, which the first load sets for the whole process, or
// glibc's defaults with --glibc-malloc, set again after that first load.
//
// Usage: dom_bench [--glibc-malloc] [sizes in MB...]   (default 1 10 100)

#include "platform/xml/DomDocument.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/TreeConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/SAX2.h>
#include <libxml/xmlsave.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#ifdef QRX_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

using namespace qrx::xml;

namespace {

#ifdef QRX_HAVE_PUGIXML
// White-space-only text kept, as libxml2 and ours keep it here.
constexpr unsigned kPugiFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_pi | pugi::parse_comments;
#endif

const char* const kIdentity = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/>"
                              "</xsl:copy></xsl:template></xsl:stylesheet>";

QByteArray generate(qint64 targetBytes)
{
    QByteArray out;
    out.reserve(targetBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated -->\n"
           "<catalog xmlns=\"urn:x-bench:catalog\" xmlns:m=\"urn:x-bench:meta\" version=\"3\">\n";
    int i = 0;
    while (out.size() < targetBytes) {
        const QByteArray n = QByteArray::number(i);
        out += "  <item id=\"i" + n + "\" m:state=\"" + (i % 3 ? "open" : "closed") + "\" rank=\""
               + QByteArray::number(i % 97)
               + "\">\n"
                 "    <title>Item number "
               + n
               + " &amp; friends</title>\n"
                 "    <m:note>Some <b>mixed</b> content with <i>inline</i> markup, number "
               + n
               + ".</m:note>\n"
                 "    <?render mode=\"full\"?>\n"
                 "    <!-- comment "
               + n
               + " -->\n"
                 "    <data><![CDATA[raw <"
               + n
               + "> data]]></data>\n"
                 "    <tags><tag>a</tag><tag>b</tag><tag>c"
               + n
               + "</tag></tags>\n"
                 "  </item>\n";
        ++i;
    }
    out += "</catalog>\n";
    return out;
}

// Element-heavy: small elements with an attribute or two and short text, no other nodes.
QByteArray generateElements(qint64 targetBytes)
{
    QByteArray out;
    out.reserve(targetBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n";
    int i = 0;
    while (out.size() < targetBytes) {
        const QByteArray n = QByteArray::number(i);
        out += "<row id=\"r" + n + "\"><c>" + n + "</c><c t=\"s\">name " + n + "</c><c>" + QByteArray::number(i % 97)
               + "</c><e/><c><v>1</v><v>2</v></c></row>\n";
        ++i;
    }
    out += "</table>\n";
    return out;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The best CPU time of `runs` runs of f; `after` (untimed) cleans up after each.
double bestMs(int runs, const std::function<void()>& f, const std::function<void()>& after = {})
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t = cpuMs();
        f();
        best = std::min(best, cpuMs() - t);
        if (after)
            after();
    }
    return best;
}

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

long statusKb(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

qint64 countNodes(const DomNode& n)
{
    qint64 count = 1 + n.attributes().length();
    for (DomNode c = n.firstChild(); c; c = c.nextSibling())
        count += countNodes(c);
    return count;
}

qint64 countLibxmlNodes(xmlNodePtr n)
{
    qint64 count = 0;
    for (; n; n = n->next) {
        ++count;
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                ++count;
            for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
                ++count;
        }
        count += countLibxmlNodes(n->children);
    }
    return count;
}

// The old way: libxml2's tree, converted in one pass, then freed.
bool loadThroughTree(DomDocument& doc, const QString& path)
{
    xmlDocPtr parsed = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_DTDATTR);
    if (!parsed)
        return false;
    detail::TreeConverter conv(static_cast<detail::DocImpl*>(doc.impl()), true);
    conv.top(parsed, QString());
    xmlFreeDoc(parsed);
    return true;
}

void noStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) { }
void noEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) { }
void noText(void*, const xmlChar*, int) { }

// libxml2's parser alone, events going nowhere: the floor under every build.
void saxOnly(const QByteArray& bytes)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    ctxt->sax->startElementNs = noStart;
    ctxt->sax->endElementNs = noEnd;
    ctxt->sax->characters = noText;
    ctxt->sax->cdataBlock = noText;
    ctxt->sax->comment = nullptr;
    ctxt->sax->processingInstruction = nullptr;
    xmlDocPtr d = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlFreeDoc(d);
    xmlFreeParserCtxt(ctxt);
}

// Run in a fresh process: the peak resident memory of one load against the heap the finished
// tree holds.
int measurePeak(const QString& path, const QString& how)
{
    {
        DomDocument warm = DomDocument::create(); // one-time set-up out of the figures
        warm.loadXML(QStringLiteral("<a/>"));
    }
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the current size
    clear.close();
    const long rss0 = statusKb("VmRSS:");
    const size_t heap0 = heapInUse();
    DomDocument doc = DomDocument::create();
    doc.setPreserveWhiteSpace(how != u"tree");
    const bool ok = how == u"tree" ? loadThroughTree(doc, path) : doc.load(path);
    const size_t heap1 = heapInUse();
    const long peak = statusKb("VmHWM:");
    if (!ok)
        return 1;
    std::printf("%ld %lld\n", (peak - rss0) * 1024, static_cast<long long>(heap1 - heap0));
    return 0;
}

// Run in a fresh process: the best CPU time of `runs` loads of the file by one tool, each tree
// freed untimed. A process where another tool's large tree came and went keeps a heap laid out
// for that tree, which costs the next tool page faults that it would not meet on its own.
int measureLoads(const QString& path, const QString& tool, int runs, bool glibcMalloc)
{
    {
        DomDocument warm = DomDocument::create(); // sets the editor's allocator settings
        warm.loadXML(QStringLiteral("<a/>"));
    }
    if (glibcMalloc) {
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_TOP_PAD, 0);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
    double best = 0;
    if (tool == u"libxml2") {
        const QByteArray native = QFile::encodeName(path);
        xmlDocPtr kept = nullptr;
        best = bestMs(
            runs, [&] { kept = xmlReadFile(native.constData(), nullptr, XML_PARSE_NONET); }, [&] { xmlFreeDoc(kept); });
    } else {
        std::optional<DomDocument> loaded;
        best = bestMs(
            runs,
            [&] {
                loaded.emplace(DomDocument::create());
                loaded->setPreserveWhiteSpace(true);
                loaded->load(path);
            },
            [&] { loaded.reset(); });
    }
    std::printf("%.3f\n", best);
    return 0;
}

double freshLoadMs(const QString& path, const char* tool, int runs, bool glibcMalloc)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--loads"), path, QString::fromLatin1(tool), QString::number(runs),
             glibcMalloc ? QStringLiteral("glibc") : QStringLiteral("editor")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble();
}

struct Peak
{
    double ratio = 0; // peak resident growth / finished tree
    double treeBytes = 0;
};

Peak peakOf(const QString& path, const char* how)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path, QString::fromLatin1(how)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return {};
    const double peak = parts[0].toDouble(), tree = parts[1].toDouble();
    return {tree > 0 ? peak / tree : 0, tree};
}

QByteArray loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + " " + parts[1] + " " + parts[2] : QByteArray("unknown");
}

double wallMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void row(const char* what, double ms, double reference, double bytesPerNode, const Peak& peak)
{
    std::printf("  %-28s %10.1f %8.2fx", what, ms, reference > 0 ? ms / reference : 0.0);
    if (bytesPerNode > 0)
        std::printf(" %9.1f", bytesPerNode);
    else
        std::printf(" %9s", "");
    if (peak.ratio > 0)
        std::printf(" %8.2fx of %.1f MB", peak.ratio, peak.treeBytes / 1048576.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--peak")
        return measurePeak(args.value(2), args.value(3));
    if (args.value(1) == u"--loads")
        return measureLoads(args.value(2), args.value(3), args.value(4).toInt(), args.value(5) == u"glibc");

    QList<int> sizes;
    bool glibcMalloc = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--glibc-malloc")
            glibcMalloc = true;
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = {1, 10, 100};

    QTemporaryDir dir;
    DomDocument identity = DomDocument::create();
    identity.loadXML(QString::fromLatin1(kIdentity)); // sets the editor's allocator settings
    if (glibcMalloc) {
        // glibc's defaults (the mmap threshold then stays fixed instead of adapting).
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_TOP_PAD, 0);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
    xmlDocPtr sheetDoc = xmlReadMemory(kIdentity, int(std::strlen(kIdentity)), "identity.xsl", nullptr, 0);
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc);
    const QString sheetPath = dir.filePath(QStringLiteral("identity.xsl"));
    {
        QFile f(sheetPath);
        f.open(QIODevice::WriteOnly);
        f.write(kIdentity);
    }

    std::printf("libxml2 %s; CPU ms, best of several runs; ratio against libxml2's xmlReadFile\n"
                "allocator: %s for every tool in this process; load average %s\n",
                LIBXML_DOTTED_VERSION,
                glibcMalloc ? "glibc defaults" : "the editor's settings (trim 128 MB, top pad 16 MB, mmap 32 MB)",
                loadAverage().constData());
    struct Kind
    {
        const char* name;
        QByteArray (*make)(qint64);
    };
    const Kind kinds[] = {{"mixed", generate}, {"element-heavy", generateElements}};
    for (int mb : sizes)
        for (const Kind& kind : kinds) {
            const QString path = dir.filePath(QStringLiteral("doc%1-%2.xml").arg(mb).arg(QLatin1String(kind.name)));
            const QByteArray bytes = kind.make(qint64(mb) * 1024 * 1024);
            {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            }
            const QByteArray nativePath = QFile::encodeName(path);
            const int runs = mb >= 50 ? 3 : 7;

            std::printf("\n%d MB %s (%lld bytes)\n  %-28s %10s %9s %9s %s\n", mb, kind.name,
                        static_cast<long long>(bytes.size()), "load", "CPU ms", "ratio", "B/node", "peak during load");

            // libxml2 building its own tree.
            xmlDocPtr kept = nullptr;
            const QByteArray nativeSaved = QFile::encodeName(dir.filePath(QStringLiteral("saved.xml")));
            [[maybe_unused]] double pugiSave = 0;
            [[maybe_unused]] qint64 pugiNodes = 0;
            double libxmlFree = 1e300;
            const double libxml = bestMs(
                runs, [&] { kept = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET); },
                [&] { libxmlFree = std::min(libxmlFree, bestMs(1, [&] { xmlFreeDoc(kept); })); });
            size_t before = heapInUse();
            kept = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET);
            const qint64 libxmlNodes = countLibxmlNodes(kept->children);
            const double libxmlPerNode = double(heapInUse() - before) / double(libxmlNodes);
            const double libxmlSave =
                bestMs(std::min(runs, 3), [&] { xmlSaveFileEnc(nativeSaved.constData(), kept, "UTF-8"); });
            xmlFreeDoc(kept);
            row("libxml2 xmlReadFile", libxml, libxml, libxmlPerNode, {});
            row("libxml2 SAX, no tree", bestMs(runs, [&] { saxOnly(bytes); }), libxml, 0, {});

#ifdef QRX_HAVE_PUGIXML
            {
                double pugiPerNode = 0;
                const double pugi = bestMs(runs, [&] {
                    pugi::xml_document d;
                    d.load_file(nativePath.constData(), kPugiFlags);
                });
                before = heapInUse();
                pugi::xml_document d;
                d.load_file(nativePath.constData(), kPugiFlags);
                const qint64 nodes = qint64(d.select_nodes("//node() | //@*").size());
                pugiPerNode = double(heapInUse() - before) / double(nodes);
                row("pugixml load_file", pugi, libxml, pugiPerNode, {});
                pugiNodes = nodes;
                pugiSave =
                    bestMs(std::min(runs, 3), [&] { d.save_file(nativeSaved.constData(), "", pugi::format_raw); });
            }
#endif

            // Ours, as loads work now, and the old way.
            DomDocument doc = DomDocument::create();
            doc.setPreserveWhiteSpace(true);
            // The tree is freed outside the timed part, as libxml2's is above; each free is
            // printed on its own line below.
            std::optional<DomDocument> loaded;
            double oursFree = 1e300;
            const double ours = bestMs(
                runs,
                [&] {
                    loaded.emplace(DomDocument::create());
                    loaded->setPreserveWhiteSpace(true);
                    loaded->load(path);
                },
                [&] { oursFree = std::min(oursFree, bestMs(1, [&] { loaded.reset(); })); });
            if (!doc.load(path)) {
                std::printf("  load failed: %s\n", qPrintable(doc.parseError().reason));
                continue;
            }
            // The tree's size comes from a fresh process: in this one the node pools hold the
            // blocks of the trees loaded before.
            const qint64 nodes = countNodes(doc);
            const Peak sax = peakOf(path, "sax");
            row("ours, load (SAX build)", ours, libxml, sax.treeBytes / double(nodes), sax);
            if (mb <= 10) { // its cost grows faster than the document: one run, at small sizes only
                const double old = bestMs(1, [&] {
                    DomDocument d = DomDocument::create();
                    loadThroughTree(d, path);
                });
                const Peak tree = peakOf(path, "tree");
                row("ours, tree+convert (old way)", old, libxml, tree.treeBytes / double(nodes), tree);
            }
            std::printf("  nodes: ours %lld, libxml2 %lld, pugixml %lld\n", static_cast<long long>(nodes),
                        static_cast<long long>(libxmlNodes), static_cast<long long>(pugiNodes));
            std::printf("  free (CPU ms, best): ours %.1f, libxml2 xmlFreeDoc %.1f = %.2fx\n", oursFree, libxmlFree,
                        oursFree / libxmlFree);
            {
                const double libxmlFresh = freshLoadMs(path, "libxml2", runs, glibcMalloc);
                const double oursFresh = freshLoadMs(path, "ours", runs, glibcMalloc);
                std::printf(
                    "  load, each tool in a fresh process (CPU ms, best of %d): libxml2 %.1f, ours %.1f = %.2fx\n",
                    runs, libxmlFresh, oursFresh, libxmlFresh > 0 ? oursFresh / libxmlFresh : 0.0);
            }

            const double xmlMs = bestMs(std::min(runs, 3), [&] { (void)doc.xml(); });
            const double saveMs =
                bestMs(std::min(runs, 3), [&] { doc.save(dir.filePath(QStringLiteral("saved.xml"))); });
            std::printf("  xml %.1f ms; save (CPU ms, best of %d): ours %.1f, libxml2 xmlSaveFileEnc %.1f = %.2fx",
                        xmlMs, std::min(runs, 3), saveMs, libxmlSave, saveMs / libxmlSave);
#ifdef QRX_HAVE_PUGIXML
            std::printf(", pugixml save_file %.1f = %.2fx", pugiSave, saveMs / pugiSave);
#endif
            std::printf("; load average %s\n", loadAverage().constData());

            if (mb <= 10 && kind.make == generate) {
                const QString out = dir.filePath(QStringLiteral("out.xml"));
                const QByteArray nativeOut = QFile::encodeName(out);
                const double xsltproc = wallMs([&] {
                    QProcess::execute(QStringLiteral("xsltproc"), {QStringLiteral("-o"), out, sheetPath, path});
                });
                const double libxslt = bestMs(3, [&] {
                    xmlDocPtr in = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET);
                    xmlDocPtr result = xsltApplyStylesheet(sheet, in, nullptr);
                    xsltSaveResultToFilename(nativeOut.constData(), result, sheet, 0);
                    xmlFreeDoc(result);
                    xmlFreeDoc(in);
                });
                const double oursEndToEnd = bestMs(3, [&] {
                    DomDocument in = DomDocument::create();
                    in.load(path);
                    DomDocument result = DomDocument::create();
                    in.transformNodeToObject(identity, result);
                    result.save(out);
                });
                DomDocument result = DomDocument::create();
                const double transformOnly = bestMs(3, [&] { doc.transformNodeToObject(identity, result); });
                std::printf(
                    "  XSLT identity, file to file: xsltproc %.1f ms (wall, one run), libxslt in process %.1f ms, "
                    "ours %.1f ms = %.2fx libxslt (transformNodeToObject alone %.1f ms)\n",
                    xsltproc, libxslt, oursEndToEnd, oursEndToEnd / libxslt, transformOnly);
            }
            std::fflush(stdout);
        }
    xsltFreeStylesheet(sheet);
    return 0;
}
