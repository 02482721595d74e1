// Figures of the DOM layer beside libxml2 and pugixml on the same generated files, measured in
// the same run: load time (CPU, best of several runs; freeing the tree is timed apart, for
// every tool), and, each tool alone in a fresh process, one cold load: its CPU time, the
// memory the finished tree holds per node (the heap and the blocks mapped on their own, such
// as the node pools') and the peak resident memory during the load, measured the same way
// for every tool; `xml` and save, and the XSLT identity transform end to end beside libxslt
// and xsltproc. Printed only; nothing is asserted.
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
#include "platform/xml/Xslt.h"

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

void useGlibcDefaults()
{
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 0);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

// The memory the process holds for data: the heap, and the blocks the node pools map on their
// own, which the heap's figures do not see.
double dataBytes()
{
    return double(heapInUse()) + double(detail::pooledHugeBytes());
}

// Run in a fresh process: one cold load of the file by one tool, its tree kept. Prints the
// growth of the peak resident memory over the load, the memory the finished tree holds, the
// load's CPU time and the tree's nodes.
int measureFresh(const QString& path, const QString& tool, bool glibcMalloc)
{
    {
        DomDocument warm = DomDocument::create(); // one-time set-up out of the figures
        warm.loadXML(QStringLiteral("<a/>"));
    }
    if (glibcMalloc)
        useGlibcDefaults();
    const QByteArray native = QFile::encodeName(path);
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the current size
    clear.close();
    const long rss0 = statusKb("VmRSS:");
    const double data0 = dataBytes();
    qint64 nodes = 0;
    double cpu = 0;
    xmlDocPtr libxmlDoc = nullptr;
    std::optional<DomDocument> doc;
#ifdef QRX_HAVE_PUGIXML
    pugi::xml_document pugiDoc;
#endif
    if (tool == u"libxml2") {
        const double t = cpuMs();
        libxmlDoc = xmlReadFile(native.constData(), nullptr, XML_PARSE_NONET);
        cpu = cpuMs() - t;
        if (!libxmlDoc)
            return 1;
        nodes = countLibxmlNodes(libxmlDoc->children);
#ifdef QRX_HAVE_PUGIXML
    } else if (tool == u"pugixml") {
        const double t = cpuMs();
        if (!pugiDoc.load_file(native.constData(), kPugiFlags))
            return 1;
        cpu = cpuMs() - t;
#endif
    } else {
        doc.emplace(DomDocument::create());
        doc->setPreserveWhiteSpace(tool != u"tree");
        const double t = cpuMs();
        const bool ok = tool == u"tree" ? loadThroughTree(*doc, path) : doc->load(path);
        cpu = cpuMs() - t;
        if (!ok)
            return 1;
    }
    const double data1 = dataBytes();
    const long peak = statusKb("VmHWM:");
    // Counted after the figures: a count may allocate.
#ifdef QRX_HAVE_PUGIXML
    if (tool == u"pugixml")
        nodes = qint64(pugiDoc.select_nodes("//node() | //@*").size());
#endif
    if (doc)
        nodes = countNodes(*doc);
    std::printf("%ld %.0f %.3f %lld\n", (peak - rss0) * 1024, data1 - data0, cpu, static_cast<long long>(nodes));
    return 0;
}

struct Fresh
{
    double peakBytes = 0; // growth of the peak resident memory over the load
    double treeBytes = 0; // what the finished tree holds
    double cpuMs = 0;
    qint64 nodes = 0;

    bool valid() const { return nodes > 0; }
    double bytesPerNode() const { return valid() ? treeBytes / double(nodes) : 0; }
};

Fresh freshOf(const QString& path, const char* tool, bool glibcMalloc)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--fresh"), path, QString::fromLatin1(tool),
             glibcMalloc ? QStringLiteral("glibc") : QStringLiteral("editor")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 4)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toLongLong()};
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

void row(const char* what, double ms, double reference, const Fresh& fresh = {})
{
    std::printf("  %-28s %10.1f %8.2fx", what, ms, reference > 0 ? ms / reference : 0.0);
    if (fresh.valid())
        std::printf(" %9.1f %9.1f MB (%.2fx the tree's %.1f MB)", fresh.bytesPerNode(), fresh.peakBytes / 1048576.0,
                    fresh.treeBytes > 0 ? fresh.peakBytes / fresh.treeBytes : 0.0, fresh.treeBytes / 1048576.0);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Transforms run in the worker beside the program; its time is not in this process's CPU
    // time (bench/xslt_bench measures the wall time).
    xslt::setWorkerProgram(QStringLiteral(QRX_PROGRAM_DIR "/QuorixXslt"));
    const QStringList args = app.arguments();
    if (args.value(1) == u"--fresh")
        return measureFresh(args.value(2), args.value(3), args.value(4) == u"glibc");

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
    if (glibcMalloc)
        useGlibcDefaults(); // the mmap threshold then stays fixed instead of adapting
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
                        static_cast<long long>(bytes.size()), "load", "CPU ms", "ratio", "B/node",
                        "peak RSS growth (one cold load, fresh process)");

            // libxml2 building its own tree.
            xmlDocPtr kept = nullptr;
            const QByteArray nativeSaved = QFile::encodeName(dir.filePath(QStringLiteral("saved.xml")));
            [[maybe_unused]] double pugiSave = 0;
            [[maybe_unused]] Fresh pugiFresh;
            double libxmlFree = 1e300;
            double libxmlFreeTrimmed = 1e300;
            const double libxml = bestMs(
                runs, [&] { kept = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET); },
                [&] { libxmlFree = std::min(libxmlFree, bestMs(1, [&] { xmlFreeDoc(kept); })); });
            // Ours gives a large tree's memory back to the system once it has gone: libxml2 once
            // more, doing the same.
            for (int i = 0; i < runs; ++i) {
                kept = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET);
                libxmlFreeTrimmed = std::min(libxmlFreeTrimmed, bestMs(1, [&] {
                                                 xmlFreeDoc(kept);
                                                 malloc_trim(0);
                                             }));
            }
            kept = xmlReadFile(nativePath.constData(), nullptr, XML_PARSE_NONET);
            const double libxmlSave =
                bestMs(std::min(runs, 3), [&] { xmlSaveFileEnc(nativeSaved.constData(), kept, "UTF-8"); });
            xmlFreeDoc(kept);
            const Fresh libxmlFresh = freshOf(path, "libxml2", glibcMalloc);
            row("libxml2 xmlReadFile", libxml, libxml, libxmlFresh);
            row("libxml2 SAX, no tree", bestMs(runs, [&] { saxOnly(bytes); }), libxml);

#ifdef QRX_HAVE_PUGIXML
            {
                const double pugi = bestMs(runs, [&] {
                    pugi::xml_document d;
                    d.load_file(nativePath.constData(), kPugiFlags);
                });
                pugi::xml_document d;
                d.load_file(nativePath.constData(), kPugiFlags);
                pugiSave =
                    bestMs(std::min(runs, 3), [&] { d.save_file(nativeSaved.constData(), "", pugi::format_raw); });
                pugiFresh = freshOf(path, "pugixml", glibcMalloc);
                row("pugixml load_file", pugi, libxml, pugiFresh);
            }
#endif

            // Ours, as loads work now, and the old way.
            DomDocument doc = DomDocument::create();
            doc.setPreserveWhiteSpace(true);
            // The tree is freed outside the timed part, as libxml2's is above; each free is
            // printed on its own line below. A large tree goes on a thread of its own: the CPU
            // time counts that thread's work to the end, the caller's wait is timed apart.
            std::optional<DomDocument> loaded;
            double oursFree = 1e300;
            double oursFreeCaller = 1e300;
            const double ours = bestMs(
                runs,
                [&] {
                    loaded.emplace(DomDocument::create());
                    loaded->setPreserveWhiteSpace(true);
                    loaded->load(path);
                },
                [&] {
                    double caller = 0;
                    oursFree = std::min(oursFree, bestMs(1, [&] {
                                            caller = wallMs([&] { loaded.reset(); });
                                            detail::awaitFreedTrees();
                                        }));
                    oursFreeCaller = std::min(oursFreeCaller, caller);
                });
            if (!doc.load(path)) {
                std::printf("  load failed: %s\n", qPrintable(doc.parseError().reason));
                continue;
            }
            const Fresh oursFresh = freshOf(path, "sax", glibcMalloc);
            row("ours, load (SAX build)", ours, libxml, oursFresh);
            if (mb <= 10) { // its cost grows faster than the document: one run, at small sizes only
                const double old = bestMs(1, [&] {
                    DomDocument d = DomDocument::create();
                    loadThroughTree(d, path);
                });
                row("ours, tree+convert (old way)", old, libxml, freshOf(path, "tree", glibcMalloc));
            }
            std::printf("  nodes: ours %lld, libxml2 %lld, pugixml %lld\n", static_cast<long long>(oursFresh.nodes),
                        static_cast<long long>(libxmlFresh.nodes), static_cast<long long>(pugiFresh.nodes));
            std::printf("  free (CPU ms, best): ours %.1f, libxml2 xmlFreeDoc %.1f = %.2fx, libxml2 xmlFreeDoc and "
                        "malloc_trim (memory given back, as ours does) %.1f = %.2fx; the caller waits for ours "
                        "%.1f ms (wall)\n",
                        oursFree, libxmlFree, oursFree / libxmlFree, libxmlFreeTrimmed, oursFree / libxmlFreeTrimmed,
                        oursFreeCaller);
            std::printf("  one cold load, each tool in a fresh process (CPU ms): libxml2 %.1f, ours %.1f = %.2fx\n",
                        libxmlFresh.cpuMs, oursFresh.cpuMs,
                        libxmlFresh.cpuMs > 0 ? oursFresh.cpuMs / libxmlFresh.cpuMs : 0.0);
            std::printf("  peak RSS growth during one cold load, each tool in a fresh process: libxml2 %.1f MB, ",
                        libxmlFresh.peakBytes / 1048576.0);
#ifdef QRX_HAVE_PUGIXML
            std::printf("pugixml %.1f MB, ", pugiFresh.peakBytes / 1048576.0);
#endif
            std::printf("ours %.1f MB = %.2fx libxml2's\n", oursFresh.peakBytes / 1048576.0,
                        libxmlFresh.peakBytes > 0 ? oursFresh.peakBytes / libxmlFresh.peakBytes : 0.0);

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
