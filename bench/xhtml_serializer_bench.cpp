// Prints what the compact serializer costs on an XHTML page of about 10 MB:
// markup to a string and to a UTF-8 file, plain text and word-wrapped text,
// beside xmllint writing the same file in the same run (its own timing of the
// save, and its whole run). Figures only; nothing is asserted.
#include "browser/xhtml/XmlSerializerCompact.h"

#include "platform/xml/DomDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace qrx::xml;

namespace {

// Sections of headings, paragraphs with inline markup and entities, lists
// and tables, in English and Japanese.
QString Page(int sections)
{
    QString s;
    // An estimate of the length per section in UTF-16 units, to avoid repeated reallocation. A
    // wrong estimate costs time only, because the string still grows as needed.
    s.reserve(sections * 560);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
         "<head>\n<title>Benchmark</title>\n</head>\n<body>\n";
    for (int i = 0; i < sections; ++i) {
        s += QStringLiteral("<h2 id=\"s%1\">Section %1</h2>\n").arg(i);
        // The text mixes ASCII with characters of two and three UTF-8 bytes, a no-break space and
        // Japanese among them, so the byte counts printed for files differ from the unit counts
        // printed for strings. The single arg() fills the address and the table cell with the
        // section number.
        s += QStringLiteral("<p class=\"lead\">The quick brown fox &amp; the <b>lazy</b> dog jump over "
                            "<a href=\"http://example.com/%1?a=1&amp;b=2\">a fence</a> \u2014 caf\u00E9\u00A0au lait, "
                            "50\u20AC each.</p>\n"
                            "<p>\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\u300C\u5F15\u7528\u300D\u3068"
                            "\u53E5\u8AAD\u70B9\u3001\u305D\u3057\u3066 <i>italic</i> text<br/>on two lines.</p>\n"
                            "<ul>\n<li>first item</li>\n<li>second <em>item</em></li>\n<li>third</li>\n</ul>\n"
                            "<table>\n<tr><th>Name</th><th>Value</th></tr>\n<tr><td>alpha</td><td>%1</td></tr>\n"
                            "<tr><td colspan=\"2\">total</td></tr>\n</table>\n<hr/>\n")
                 .arg(i);
    }
    s += "</body>\n</html>\n";
    return s;
}

// Returns the shortest run in milliseconds. Other load on the machine can only add time, so the
// minimum is the steadiest figure.
double Best(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

double PeakRssMb()
{
    // Linux reports ru_maxrss in KiB, hence the division by 1024. The value is the highest over
    // the life of this process, so it includes building and loading the page; RUSAGE_SELF leaves
    // out the xmllint child processes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs one configuration five times, each with a new serializer, and returns the best time. The
// setup callback chooses the destination: if it sets a file path the markup goes to that file,
// otherwise to a string. The size comes from the last run, in bytes for a file and in UTF-16 units
// for a string. Setup and release are inside the timed part.
double Serialize(const DomDocument& doc, const std::function<void(XmlSerializerCompact&)>& setup, qint64* size)
{
    return Best(5, [&] {
        XmlSerializerCompact s;
        s.SetNode(doc);
        setup(s);
        const bool toFile = !s.FilePath().isEmpty();
        if (toFile)
            s.SerializeToFile();
        else
            s.SerializeToString();
        *size = toFile ? QFile(s.FilePath()).size() : s.Result().size();
        s.Release();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("page.xhtml"));
    const QByteArray bytes = Page(19500).toUtf8();
    {
        // The enclosing block closes the file before the document is loaded from it. A short write
        // counts as a failure, since a truncated page would not be well-formed.
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(source));
            return 1;
        }
    }
    DomDocument doc = DomDocument::create();
    // This must come before the load, because whitespace between elements is kept or dropped while
    // the tree is built.
    doc.setPreserveWhiteSpace(true);
    QElapsedTimer t;
    t.start();
    if (!doc.load(source)) {
        std::printf("the page does not load: %s\n", qPrintable(doc.parseError().reason));
        return 1;
    }
    std::printf("page: %.1f MB, loaded in %lld ms\n", bytes.size() / 1e6, t.elapsed());

    // Each call below overwrites this one variable, so it has to be printed before the next call.
    qint64 size = 0;
    const double markupString = Serialize(
        doc,
        [](XmlSerializerCompact& s) {
            s.SetPreserveSpace(true);
            s.SetAddLineEnd(true);
        },
        &size);
    std::printf("markup to a string:        %8.1f ms  (%lld units)\n", markupString, size);
    const QString out = dir.filePath(QStringLiteral("out.htm"));
    const double markupFile = Serialize(
        doc,
        [&](XmlSerializerCompact& s) {
            s.SetPreserveSpace(true);
            s.SetAddLineEnd(true);
            s.SetFileKind(1);
            s.SetFilePath(out);
        },
        &size);
    std::printf("markup to a UTF-8 file:    %8.1f ms  (%lld bytes)\n", markupFile, size);
    // Unlike the two rows above, this one leaves the space and line-end settings at their
    // defaults, so the difference in time is not the cost of the references alone.
    const double references = Serialize(
        doc,
        [](XmlSerializerCompact& s) {
            s.SetCharacterRef(true);
            s.SetXhtmlEntityRef(true);
        },
        &size);
    std::printf("markup, names and refs:    %8.1f ms  (%lld units)\n", references, size);
    const double plain = Serialize(
        doc,
        [](XmlSerializerCompact& s) {
            s.SetPlainText(true);
            s.SetAddLineEnd(true);
        },
        &size);
    std::printf("plain text:                %8.1f ms  (%lld units)\n", plain, size);
    // The settings equal those of the plain text row except for wrapping, so the difference
    // between the two rows is what wrapping costs.
    const double wrapped = Serialize(
        doc,
        [](XmlSerializerCompact& s) {
            s.SetPlainText(true);
            s.SetAddLineEnd(true);
            s.SetWordWrap(true);
            s.SetWordWrapChr(72);
        },
        &size);
    std::printf("word-wrapped text at 72:   %8.1f ms  (%lld units)\n", wrapped, size);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        std::printf("xmllint not found: no reference figures\n");
    } else {
        // xmllint times its own steps: "Saving took N ms" is its writing
        // alone, without the parse every run needs first.
        const QString lintOut = dir.filePath(QStringLiteral("lint.xml"));
        double lintSave = 1e300;
        // The best whole run and the best reported save are kept separately and may stem from
        // different runs.
        const double lintWrite = Best(5, [&] {
            QProcess p;
            p.start(xmllint, {QStringLiteral("--timing"), QStringLiteral("--output"), lintOut, source});
            p.waitForFinished(-1);
            const QString timing = QString::fromLocal8Bit(p.readAllStandardError());
            const qsizetype at = timing.indexOf(QLatin1String("Saving took "));
            // The searched phrase is 12 characters long, so the text from at + 12 starts with the
            // number: "Saving took 35 ms" leaves "35 ms", and the part before the first space is
            // 35. Without the phrase the earlier minimum stands.
            if (at >= 0)
                lintSave = std::min(lintSave, timing.mid(at + 12).section(QLatin1Char(' '), 0, 0).toDouble());
        });
        std::printf("xmllint read and write:    %8.1f ms  (its own timing of the save: %.0f ms)\n", lintWrite,
                    lintSave);
        // Our time excludes loading, whereas the xmllint run includes process start and parsing,
        // so this ratio leans in our favour. The next one compares the writing alone.
        std::printf("ratio markup to file / xmllint read and write: %.2f\n", markupFile / lintWrite);
        // The floor of 1 ms prevents a division by zero when the save is reported as 0 ms. With 45
        // ms of ours against 30 ms the ratio is 1.50, exactly at the target.
        std::printf("ratio markup to file / xmllint saving alone:   %.2f (target <= 1.5)\n",
                    markupFile / std::max(1.0, lintSave));
        std::printf("ratio plain text / xmllint read and write:     %.2f\n", plain / lintWrite);
    }
    std::printf("peak RSS: %.0f MB\n", PeakRssMb());
    return 0;
}
