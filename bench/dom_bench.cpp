// Figures of the DOM layer on generated documents of 1, 10 and 100 MB: load time, heap and
// bytes per node, `xml` and save time, XSLT identity end to end, and xmllint --noout on the
// same files for the ratio. Printed only; nothing is asserted.
// Usage: dom_bench [sizes in MB...]   (default 1 10 100)

#include "platform/xml/DomDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>

using namespace qrx::xml;

namespace {

QByteArray generate(qint64 targetBytes)
{
    QByteArray out;
    out.reserve(targetBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated -->\n"
           "<catalog xmlns=\"urn:x-bench:catalog\" xmlns:m=\"urn:x-bench:meta\" version=\"3\">\n";
    int i = 0;
    while (out.size() < targetBytes) {
        const QByteArray n = QByteArray::number(i);
        out += "  <item id=\"i" + n + "\" m:state=\"" + (i % 3 ? "open" : "closed") + "\" rank=\"" + QByteArray::number(i % 97) + "\">\n"
               "    <title>Item number " + n + " &amp; friends</title>\n"
               "    <m:note>Some <b>mixed</b> content with <i>inline</i> markup, number " + n + ".</m:note>\n"
               "    <?render mode=\"full\"?>\n"
               "    <!-- comment " + n + " -->\n"
               "    <data><![CDATA[raw <" + n + "> data]]></data>\n"
               "    <tags><tag>a</tag><tag>b</tag><tag>c" + n + "</tag></tags>\n"
               "  </item>\n";
        ++i;
    }
    out += "</catalog>\n";
    return out;
}

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

long peakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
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

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double xmllintMs(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start("xmllint", {"--noout", path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return ms(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1, 10, 100};

    QTemporaryDir dir;
    DomDocument identity = DomDocument::create();
    identity.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                     "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/>"
                     "</xsl:copy></xsl:template></xsl:stylesheet>");

    std::printf("%-6s %10s %10s %10s %8s %9s %9s %9s %10s %9s %10s\n", "size", "load ms", "warm ms",
                "xmllint", "ratio", "nodes", "B/node", "xml ms", "save ms", "xslt ms", "peakRSS MB");
    for (int mb : sizes) {
        const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(mb));
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(generate(qint64(mb) * 1024 * 1024));
        }
        const double lint = xmllintMs(path);

        const size_t before = heapInUse();
        DomDocument doc = DomDocument::create();
        QElapsedTimer t;
        t.start();
        if (!doc.load(path)) {
            std::printf("%dMB: load failed: %s\n", mb, qPrintable(doc.parseError().reason));
            continue;
        }
        const double loadMs = ms(t);
        const size_t after = heapInUse();
        const qint64 nodes = countNodes(doc);

        // Warm: the same load again into a fresh document.
        double warmMs;
        {
            DomDocument again = DomDocument::create();
            t.restart();
            again.load(path);
            warmMs = ms(t);
        }

        t.restart();
        const QString text = doc.xml();
        const double xmlMs = ms(t);
        t.restart();
        doc.save(dir.filePath("saved.xml"));
        const double saveMs = ms(t);

        double xsltMs = -1;
        if (mb <= 10) {
            DomDocument out = DomDocument::create();
            t.restart();
            doc.transformNodeToObject(identity, out);
            xsltMs = ms(t);
        }
        std::printf("%4dMB %10.1f %10.1f %10.1f %8.2f %9lld %9.1f %9.1f %10.1f %9.1f %10.1f\n", mb, loadMs,
                    warmMs, lint, lint > 0 ? warmMs / lint : 0.0, static_cast<long long>(nodes),
                    double(after - before) / double(nodes), xmlMs, saveMs, xsltMs,
                    peakRssKb() / 1024.0);
        std::fflush(stdout);
        Q_UNUSED(text);
    }
    std::printf("ratio = warm load / xmllint --noout on the same file; xslt = identity transform into a "
                "document, end to end (skipped above 10 MB)\n");
    return 0;
}
