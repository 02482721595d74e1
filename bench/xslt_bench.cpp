// Transforms of a large document: the time of transformNode and transformNodeToObject, which run
// in the worker process (QuorixXslt), beside the same steps taken inside this process as the
// editor took them before (the mirror, libxslt, the serialization or the conversion). Wall time:
// the worker's own time counts. Usage: xslt_bench [MB] (default 10).

#include "platform/xml/DomDocument.h"
#include "platform/xml/Loader.h"
#include "platform/xml/Mirror.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/Xslt.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace qrx::xml;

namespace {

// One template matches attributes and child nodes, copies each and recurses, so the output is
// about as large as the input and the transform has little to compute beyond walking and copying.
const char* const kIdentity = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/>"
                              "</xsl:copy></xsl:template></xsl:stylesheet>";

// Appends whole items until the text reaches targetBytes, so the result overshoots by at most one
// item plus the closing tag. The content depends on the size alone, which keeps runs comparable.
QByteArray generate(qint64 targetBytes)
{
    QByteArray out;
    // The spare 4096 bytes hold the last item and the closing tag, so the buffer need not grow and
    // copy itself near the end.
    out.reserve(targetBytes + 4096);
    out += "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:x-bench:catalog\" xmlns:m=\"urn:x-bench:meta\">\n";
    for (int i = 0; out.size() < targetBytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Items 0, 3, 6 and so on are "closed", the others "open". Each item mixes an escaped
        // character, mixed content, a comment, CDATA and a prefixed attribute, so several node
        // kinds are exercised.
        out += "  <item id=\"i" + n + "\" m:state=\"" + (i % 3 ? "open" : "closed") + "\">\n    <title>Item " + n
               + " &amp; friends</title>\n    <m:note>Some <b>mixed</b> content, number " + n
               + ".</m:note>\n    <!-- comment " + n + " -->\n    <data><![CDATA[raw <" + n
               + "> data]]></data>\n    <tags><tag>a</tag><tag>b</tag><tag>c" + n + "</tag></tags>\n  </item>\n";
    }
    out += "</catalog>\n";
    return out;
}

// Keeps the minimum rather than the mean, because interference from the rest of the system only
// adds time. With runs at zero or below, the starting value 1e300 comes back.
double bestWallMs(int runs, const std::function<void()>& f)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    xslt::setWorkerProgram(QStringLiteral(QRX_PROGRAM_DIR "/QuorixXslt"));
    // Text that is no number makes atoi return 0, and max raises it to 1, as it does for negative
    // sizes.
    const int mb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    constexpr int kRuns = 3;

    DomDocument doc = DomDocument::create();
    // The cast comes before the multiplication: 2048 * 1024 * 1024 is 2^31, one more than a 32-bit
    // int holds.
    if (!doc.loadXML(QString::fromUtf8(generate(qint64(mb) * 1024 * 1024)))) {
        std::fprintf(stderr, "the document did not load\n");
        return 1;
    }
    DomDocument identity = DomDocument::create();
    identity.loadXML(QString::fromLatin1(kIdentity));
    // Compiled once, outside the timed lambdas. The stylesheet takes over the document
    // xmlReadMemory returned, so that document must not be freed separately.
    xsltStylesheetPtr sheet =
        xsltParseStylesheetDoc(xmlReadMemory(kIdentity, int(std::strlen(kIdentity)), "identity.xsl", nullptr, 0));

    DomDocument result = DomDocument::create();
    const double toObjectWorker = bestWallMs(kRuns, [&] { doc.transformNodeToObject(identity, result); });
    const double toObjectInProcess = bestWallMs(kRuns, [&] {
        // The mirror is rebuilt in every run because its construction is part of the cost being
        // measured.
        detail::Mirror mirror(doc.impl(), nullptr);
        xmlDocPtr transformed = xsltApplyStylesheet(sheet, mirror.doc(), nullptr);
        DomDocument converted = DomDocument::create();
        appendConverted(converted.impl(), transformed, false);
        xmlFreeDoc(transformed);
    });
    const double toStringWorker = bestWallMs(kRuns, [&] { (void)doc.transformNode(identity); });
    const double toStringInProcess = bestWallMs(kRuns, [&] {
        detail::Mirror mirror(doc.impl(), nullptr);
        xmlDocPtr transformed = xsltApplyStylesheet(sheet, mirror.doc(), nullptr);
        xmlChar* text = nullptr;
        int length = 0;
        // Serializes by the stylesheet's output settings into a buffer the caller must release
        // with xmlFree.
        xsltSaveResultToString(&text, &length, transformed, sheet);
        (void)QString::fromUtf8(reinterpret_cast<const char*>(text), length);
        xmlFree(text);
        xmlFreeDoc(transformed);
    });
    std::printf("XSLT identity of a %d MB document (wall ms, best of %d):\n", mb, kRuns);
    // The ratio is worker over in-process: 150 ms against 100 ms prints 1.50x, so values above 1
    // mean the worker is slower.
    std::printf("  transformNodeToObject: worker process %.1f, in process %.1f = %.2fx\n", toObjectWorker,
                toObjectInProcess, toObjectWorker / toObjectInProcess);
    std::printf("  transformNode:         worker process %.1f, in process %.1f = %.2fx\n", toStringWorker,
                toStringInProcess, toStringWorker / toStringInProcess);
    xsltFreeStylesheet(sheet);
    return 0;
}
