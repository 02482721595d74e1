// Prints the throughput of the page-to-XHTML conversion on the test corpus and
// on a generated page of about 4 MB, beside `tidy -asxhtml` converting the same
// pages in the same run. Target: at least twice tidy's throughput on the large
// page, counting our serialization of the result as tidy's time counts its
// output. Figures only; nothing is asserted.
#include "BenchProcess.h"
#include "browser/xhtml/XhtmlTools.h"
#include "document/XmlTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The byte count is kept beside the text because a QString's size counts UTF-16 units, while
// throughput is figured on UTF-8 bytes. Our columns and tidy's divide the same count by their own
// times, so the ratio depends on the times alone.
struct Page
{
    QString name;
    QString html;
    qint64 bytes = 0; // UTF-8, as tidy reads it
};

// A page as the engine hands it over: lower-case names, quoted values,
// explicit end tags; a news site's mix of navigation, articles, tables,
// lists, forms, scripts and references.
QString GeneratedPage(qint64 targetBytes)
{
    // The fixed seed yields the same sequence of draws in each run, so the figures of two runs
    // refer to the same page.
    QRandomGenerator random(4);
    // Two of the twenty words hold accented letters, which take two bytes each in UTF-8. The
    // conversion therefore meets text that is not plain ASCII, and the byte count comes out above
    // the character count.
    static const char* const kWords[] = {
        "market", "report", "weather", "city", "council", "plans", "new",   "bridge",    "school",           "results",
        "season", "opens",  "with",    "the",  "and",     "of",    "price", "caf\u00e9", "r\u00e9sum\u00e9", "data"};
    auto words = [&](int count) {
        QString s;
        for (int k = 0; k < count; ++k) {
            // The space goes before each word but the first, so the text has no trailing blank
            // ahead of the closing tag.
            if (k)
                s += QLatin1Char(' ');
            s += QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
        }
        return s;
    };
    QString s;
    // The loop below overshoots the target by less than one article. The extra 100000 units cover
    // that and the closing tags, so the string need not be reallocated while it grows.
    s.reserve(int(targetBytes) + 100000);
    // The script contains a bare "<x>", "<" and "&&". These are plain text inside an HTML script
    // but would be markup in XML, so the conversion has to treat script content apart from
    // ordinary text.
    s += QStringLiteral(
        "<html lang=\"en\"><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
        "<title>Daily news &amp; more</title><link rel=\"stylesheet\" href=\"/css/site.css\">"
        "<script type=\"text/javascript\">var config = {a: 1, b: \"<x>\"}; if (a < b && c) go();</script>"
        "</head><body class=\"front\" onload=\"start()\">");
    int id = 0;
    // The length is tested only between articles, so the page ends on a complete one. It counts
    // UTF-16 units, which is why the caller measures the UTF-8 size afterwards instead of using
    // the target.
    while (s.size() < targetBytes) {
        ++id;
        // One arg() call fills all three markers: article 7 gets the id "a7", the link
        // "/news/7.html" and the call "track(7)".
        s += QStringLiteral("<div class=\"article\" id=\"a%1\"><h2><a href=\"/news/%1.html\" onclick=\"track(%1)\">")
                 .arg(id)
             + words(6) + QStringLiteral("</a></h2>");
        s += QStringLiteral("<p class=\"lead\">") + words(30) + QStringLiteral(" &nbsp;&mdash; <b>") + words(3)
             + QStringLiteral("</b> <i>") + words(4) + QStringLiteral("</i>.</p>");
        s += QStringLiteral("<p>") + words(50) + QStringLiteral(" <a href=\"rel/link-%1.html\">").arg(id) + words(2)
             + QStringLiteral("</a> &quot;") + words(5) + QStringLiteral("&quot;.<br>") + words(20)
             + QStringLiteral("</p>");
        // The remainder rotates the extra block: article 1 gets a nested list, 2 a form, 3 a
        // script with an advert, 4 a table. Each kind takes about a quarter of the articles,
        // however long the page is.
        switch (id % 4) {
        case 0:
            s += QStringLiteral("<table class=\"data\" border=\"1\" cellpadding=\"2\"><tbody>");
            for (int r = 0; r < 5; ++r)
                s += QStringLiteral("<tr><td>") + words(2)
                     + QStringLiteral("</td><td align=\"right\">%1.%2</td>"
                                      "<td><img src=\"i/%3.png\" alt=\"\"></td></tr>")
                           .arg(random.bounded(1000))
                           .arg(random.bounded(100))
                           .arg(r);
            s += QStringLiteral("</tbody></table>");
            break;
        case 1:
            s += QStringLiteral("<ul>");
            for (int r = 0; r < 6; ++r)
                s += QStringLiteral("<li><a href=\"#s%1\">").arg(r) + words(4) + QStringLiteral("</a><ul><li>")
                     + words(3) + QStringLiteral("</li></ul></li>");
            s += QStringLiteral("</ul>");
            break;
        case 2:
            s += QStringLiteral(
                "<form action=\"/search\" method=\"get\"><input type=\"text\" name=\"q\" value=\"\">"
                "<select name=\"in\"><option value=\"all\" selected=\"\">All</option>"
                "<option value=\"news\">News</option></select><input type=\"submit\" value=\"Go\"></form>");
            break;
        default:
            // The script writes a "<span>" from inside a string literal, so a tag-like sequence
            // appears where no element may be created. Both markers receive the same id.
            s += QStringLiteral("<script>document.write('<span>' + %1 + '</span>');</script>"
                                "<!-- advert %1 --><div class=\"ad\"><font color=\"red\">")
                     .arg(id)
                 + words(5) + QStringLiteral("</font></div>");
            break;
        }
        s += QStringLiteral("</div>\n");
    }
    s += QStringLiteral("</body></html>");
    return s;
}

// Presents a page as two top-level nodes: a doctype in the form of a comment node, and an HTML
// element that carries the whole markup. The doctype is the same for all pages, whatever a corpus
// file declares itself.
PageConversionInput Input(const QString& html)
{
    return {{PageConversionNode::Kind::Comment, QString(), QStringLiteral("<!DOCTYPE html>")},
            {PageConversionNode::Kind::Element, QStringLiteral("HTML"), html}};
}

// Best of a few runs, in seconds.
template <class F>
double Best(int runs, F&& run)
{
    // The start value only has to exceed any real run. The minimum is used rather than the mean
    // because other load on the machine can only lengthen a run.
    double best = 1e9;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// A megabyte is 10^6 bytes here: 4,000,000 bytes in 0.05 s give 80. A time of zero, as when tidy
// was not run, yields 0 instead of a division by zero.
double MegabytesPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / 1e6 / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<Page> corpus;
    const QDir corpusDir(QStringLiteral(QRX_CORPUS_DIR));
    for (const QString& file : corpusDir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile f(corpusDir.filePath(file));
        // A file that cannot be opened adds neither bytes nor time, so it does not distort the
        // corpus figure.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        corpus.append({file, QString::fromUtf8(bytes), bytes.size()});
    }
    const QString big = GeneratedPage(4'000'000);
    const Page large{QStringLiteral("generated"), big, big.toUtf8().size()};

    QTemporaryDir dir;
    // An empty path means tidy was not found. Each later step that needs tidy tests for that.
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    // The file is closed when the lambda returns, so its content is flushed before tidy opens it.
    // Callers write the page outside the timed runs.
    auto writeFile = [&](const Page& page) {
        const QString path = dir.filePath(page.name + QStringLiteral(".in.html"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(page.html.toUtf8());
        return path;
    };
    // The time covers process start, reading, parsing and output. Forced output makes tidy write a
    // result even for pages it finds errors in, and /dev/null keeps the disk out of the figure.
    auto runTidy = [&](const QString& path) {
        QProcess p;
        p.setProgram(tidy);
        p.setArguments({QStringLiteral("-asxhtml"), QStringLiteral("-quiet"), QStringLiteral("-utf8"),
                        QStringLiteral("--show-warnings"), QStringLiteral("no"), QStringLiteral("--show-errors"),
                        QStringLiteral("0"), QStringLiteral("--force-output"), QStringLiteral("yes"),
                        QStringLiteral("-output"), QStringLiteral("/dev/null"), path});
        p.start();
        p.waitForFinished(-1);
    };

    XmlTools tools;
    bool resolveUrls = true;
    // Each run builds its own converter, so no result carries over from the run before. The flag
    // for resolving addresses is captured by reference: changing the variable later changes what
    // this lambda measures.
    auto convert = [&](const Page& page, bool serialize) {
        XhtmlTools xhtml(tools);
        xhtml.SetEncoding(QStringLiteral("UTF-8"));
        xhtml.SetBaseUrl(QStringLiteral("http://example.test/index.html"));
        xhtml.SetResolveUrls(resolveUrls);
        xhtml.ConvertPage(Input(page.html));
        if (serialize)
            (void)xhtml.ResultDocument().xml();
    };

    std::printf("%-12s %10s %14s %18s %12s %8s\n", "page", "MB", "convert MB/s", "+serialize MB/s", "tidy MB/s",
                "ratio");
    // tidy's time includes writing its output, so the ratio compares it with
    // our conversion and serialization together.
    auto report = [&](const QString& name, qint64 bytes, double ours, double oursSerialized, double theirs) {
        // The ratio printed below is b / c: 120 MB/s with serialization against tidy's 50 gives
        // 2.40, and 2.00 just meets the target.
        const double a = MegabytesPerSecond(bytes, ours);
        const double b = MegabytesPerSecond(bytes, oursSerialized);
        const double c = MegabytesPerSecond(bytes, theirs);
        std::printf("%-12s %10.3f %14.1f %18.1f %12s %8s\n", qPrintable(name), bytes / 1e6, a, b,
                    tidy.isEmpty() ? "-" : qPrintable(QString::number(c, 'f', 1)),
                    tidy.isEmpty() ? "-" : qPrintable(QString::number(c > 0 ? b / c : 0, 'f', 2)));
    };

    qint64 corpusBytes = 0;
    double corpusOurs = 0, corpusOursSerialized = 0, corpusTidy = 0;
    // Best times are summed over the pages and the total bytes divided by the sum, so large pages
    // weigh more. Pages of 1 MB in 0.01 s and 3 MB in 0.09 s give 40 MB/s, not the mean of 100 and
    // 33.
    for (const Page& page : corpus) {
        corpusBytes += page.bytes;
        corpusOurs += Best(20, [&] { convert(page, false); });
        corpusOursSerialized += Best(20, [&] { convert(page, true); });
        if (!tidy.isEmpty()) {
            const QString path = writeFile(page);
            corpusTidy += Best(5, [&] { runTidy(path); });
        }
    }
    report(QStringLiteral("corpus"), corpusBytes, corpusOurs, corpusOursSerialized, corpusTidy);

    const double ours = Best(5, [&] { convert(large, false); });
    const double oursSerialized = Best(5, [&] { convert(large, true); });
    double theirs = 0;
    if (!tidy.isEmpty()) {
        const QString path = writeFile(large);
        theirs = Best(3, [&] { runTidy(path); });
    }
    report(large.name, large.bytes, ours, oursSerialized, theirs);
    // The browser window's default leaves addresses as written.
    resolveUrls = false;
    const double asWritten = Best(5, [&] { convert(large, false); });
    const double asWrittenSerialized = Best(5, [&] { convert(large, true); });
    // The tidy time is reused, since the changed setting affects only our conversion.
    report(QStringLiteral("  as written"), large.bytes, asWritten, asWrittenSerialized, theirs);
    std::printf("load average: %s\n", qPrintable(qrx::bench::LoadAverage()));
    if (tidy.isEmpty())
        std::printf("tidy is not installed: no reference figures\n");
    else
        std::printf("tidy runs as a process per page; on the small corpus pages its start-up dominates\n");
    return 0;
}
