// Throughput of percent-encoding and the URL helpers on a large mixed text, per mode
// and system code page. The reference is QUrl::toPercentEncoding (UTF-8) on the same
// text in the same run. Then the regular-expression replace behind TextFilterRegExp on
// texts doubling up to the member's limit, with one match per 10.5 characters, beside
// QString::replace with the same expression.
#include "core/Manager.h"
#include "core/UrlOrFile.h"
#include "platform/fs/SystemCodePage.h"
#include "platform/regex/VbRegExp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Returns the fastest run, since other work on the machine can only make a run slower. The
// function is called runs times, so it must leave its input as it found it.
double bestMs(const std::function<void()>& fn, int runs = 5)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QString sampleText(int units)
{
    // One chunk is 56 UTF-16 units, the last character but one taking two as a surrogate pair. The
    // 1,048,576 units asked for by main hold 18,724 chunks and 32 units more, so the cut falls
    // after the accented word and not inside a pair.
    const QString chunk = QString::fromUtf8("file:///home/user/My Docs/résumé-あいう-Жж-€#x?y=1&z=%20")
                          + QString::fromUcs4(U"\U0001F600") + QStringLiteral("/");
    QString s;
    while (s.size() < units)
        s += chunk;
    return s.left(units);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString text = sampleText(1 << 20);
    // Two bytes per UTF-16 unit, in millions of bytes: 2.10 MB here. All rates refer to this input
    // size, not to the longer encoded output, so a run of 10 ms shows as 209.7 MB/s.
    const double mb = text.size() * 2 / 1e6;
    std::printf("text: %lld UTF-16 units (%.2f MB)\n", static_cast<long long>(text.size()), mb);

    QByteArray sink;
    const double ref = bestMs([&] { sink = QUrl::toPercentEncoding(text, "/:?&=#~"); });
    std::printf("%-36s %9.2f ms  %8.1f MB/s  (reference)\n", "QUrl::toPercentEncoding", ref, mb / (ref / 1e3));

    struct Run
    {
        const char* label;
        // Null leaves the environment as it is. Those rows stand first because a value set by a
        // later row stays in force for the rows after it.
        const char* codePage;
        int mode;
        bool keep;
    };
    const Run runs[] = {
        {"PercentEncode mode 0 (UTF-8)", nullptr, 0, false},
        {"PercentEncode mode 0 keep-non-ASCII", nullptr, 0, true},
        {"PercentEncode mode 1 (EUC-JP)", nullptr, 1, false},
        {"PercentEncode mode 2, UTF-8", "UTF-8", 2, false},
        {"PercentEncode mode 2, windows-1252", "windows-1252", 2, false},
        {"PercentEncode mode 2, Shift_JIS", "Shift_JIS", 2, false},
    };
    QString out;
    for (const Run& r : runs) {
        if (r.codePage)
            qputenv("QUORIX_ANSI_CODEPAGE", r.codePage);
        // Comes after the variable is set, so that the next encoding works with the code page of
        // this row and not with one remembered from the row before.
        SystemCodePage::Reset();
        const double ms = bestMs([&] { out = Manager::PercentEncode(text, PercentEncodingOf(r.mode), r.keep); }, 3);
        std::printf("%-36s %9.2f ms  %8.1f MB/s  %.2fx reference\n", r.label, ms, mb / (ms / 1e3), ms / ref);
    }

    const UrlOrFile u;
    const int n = 100000;
    QString result;
    const double combine = bestMs([&] {
        for (int i = 0; i < n; ++i)
            u.CombineUrl(QStringLiteral("http://host/a/b/c.html"), QStringLiteral("../d/e.png"), result);
    });
    // Milliseconds for all calls times 1000, divided by the calls: 50 ms for 100,000 calls is 0.50
    // us each.
    std::printf("%-36s %9.2f ms  %8.2f us/call\n", "CombineUrl x 100000 (URL base)", combine, combine * 1e3 / n);
    const double local = bestMs([&] {
        for (int i = 0; i < n; ++i)
            u.CombineUrl(QStringLiteral("/home/u/doc.xml"), QStringLiteral("dtd/x.dtd"), result);
    });
    std::printf("%-36s %9.2f ms  %8.2f us/call\n", "CombineUrl x 100000 (path base)", local, local * 1e3 / n);
    const double names = bestMs([&] {
        for (int i = 0; i < n; ++i)
            result =
                u.FileNameFromUrl(QStringLiteral("http://host/p/a <b>.html?x=1#top"), UrlOrFile::FileNameForm::Safe);
    });
    std::printf("%-36s %9.2f ms  %8.2f us/call\n", "FileNameFromUrl mode 1 x 100000", names, names * 1e3 / n);

    // 100,000 matches in 1,048,576 characters, and as many per character in the shorter texts.
    for (qsizetype size = 131072; size <= 1048576; size *= 2) {
        QString subject(size, QLatin1Char('a'));
        // Keeps the density equal at every size: 131,072 characters get 12,500 matches, 1,048,576
        // get 100,000. Time that doubles with the size is then linear growth.
        const qsizetype matches = size * 100000 / 1048576;
        // Spreads the matches evenly, at 0, 10, 20, 31 and so on. They are never adjacent, so "b+"
        // finds each one on its own and the count printed below is exact.
        for (qsizetype i = 0; i < matches; ++i)
            subject[i * size / matches] = QLatin1Char('b');
        QString replaced;
        const double ours = bestMs([&] {
            // The expression is built inside the timed function, as it is for the reference, so
            // both figures include compiling it.
            VbRegExp re(QStringLiteral("b+"), true, false, true);
            replaced = re.Replace(subject, QStringLiteral("<$&>"));
        });
        const double reference = bestMs([&] {
            // QString::replace changes the string it is called on, so it works on a copy and
            // subject stays the same for the next run. The cost of that copy is part of the
            // reference.
            replaced = QString(subject).replace(
                QRegularExpression(QStringLiteral("b+"), QRegularExpression::MultilineOption), QStringLiteral("<\\0>"));
        });
        std::printf("Replace behind TextFilterRegExp on %s characters: %.0f ms (%lld matches; QString::replace %.1f ms "
                    "= %.2fx)\n",
                    qPrintable(QLocale(QLocale::English).toString(size)), ours, static_cast<long long>(matches),
                    reference, ours / reference);
    }
    return 0;
}
