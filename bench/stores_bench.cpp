// Prints what loading, normalising and saving the palette, tools and bookmark
// stores costs as they grow: each figure at a quarter, half and the full size
// (10,000 palette items, 1,000 searches with 1,000 procedures, 10,000
// bookmarks), with the cost per entry, so that linear growth shows as a flat
// per-entry column. Figures only; nothing is asserted.
#include "core/Manager.h"
#include "core/SettingsXml.h"
#include "tools/ManagerTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Half the items plain XML, half node descriptions with namespaced
// attributes and children, as copies of XSLT templates leave them.
QString PaletteFile(int items)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><palette>");
    for (int i = 0; i < items; ++i) {
        // The first arg fills every %1 and the second fills %2, so item 98 becomes id f98 with
        // keyword k1 (98 % 97 = 1). Keywords therefore repeat every 97 items, while names stay
        // unique.
        if (i % 2 == 0) {
            s += QStringLiteral("<fragment id='f%1' name='item %1' keywords='plain k%2'><row n='%1' class='c'>"
                                "<cell>text %1</cell><cell>more</cell></row></fragment>")
                     .arg(i)
                     .arg(i % 97);
        } else {
            // These odd items carry neither an id nor keywords, unlike the even ones, so half of
            // the palette reaches normalising without an id.
            s += QStringLiteral(
                     "<fragment name='template %1'><node type='1' prefix='xsl' name='template' "
                     "ns='http://www.w3.org/1999/XSL/Transform'><attributes><node type='2' prefix='xmlns' name='xsl' "
                     "val='http://www.w3.org/1999/XSL/Transform'/><node type='2' name='match' val='item[%1]'/>"
                     "</attributes><children><node type='1' prefix='xsl' name='value-of' "
                     "ns='http://www.w3.org/1999/XSL/Transform'><attributes><node type='2' name='select' val='.'/>"
                     "</attributes></node><node type='3' val='text'/></children></node></fragment>")
                     .arg(i);
        }
    }
    return s + QStringLiteral("</palette>");
}

QString ToolsFile(int searches, int procedures)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tools><searches>");
    for (int i = 0; i < searches; ++i) {
        // The idref counts from 1, as the procedure ids below do. With as many searches as
        // procedures the modulo never wraps, and search i points at procedure i: search 0 at p1,
        // search 9 at p10. The tenth procedure is written without an id, so every tenth search
        // names an id that the file does not define. With more searches than procedures + 10 the
        // numbers would start again at p1.
        s += QStringLiteral("<search name='query %1' keywords='k%2'><location type='folder'>"
                            "<folder path='/data/a%1'/><folder path='/data/b%1'/></location>"
                            "<searchNode method='simple' node='e' elementPattern='item'/>"
                            "<onResult type='execute' idref='p%3'/></search>")
                 .arg(i)
                 .arg(i % 31)
                 .arg(i % (procedures + 10) + 1);
    }
    s += QStringLiteral("</searches><procedures>");
    for (int i = 0; i < procedures; ++i) {
        // Every tenth procedure has lost its id and gets a free one.
        const QString id = i % 10 == 9 ? QString() : QStringLiteral(" id='p%1'").arg(i + 1);
        // The id argument brings its own leading blank. Procedure 0 becomes "<procedure id='p1'
        // name=...", and procedure 9, whose argument is empty, becomes "<procedure name=..." with
        // no stray attribute. The id has to be filled in first, because each arg call replaces the
        // lowest placeholder still left.
        s += QStringLiteral("<procedure%1 name='procedure %2'><operations><operation/>"
                            "<operation method='copy' dest='../x'/><operation method='replaceRegExp' pattern='a+'/>"
                            "<operation method='case' type='upper'/><operation method='break' node='stop'/>"
                            "</operations></procedure>")
                 .arg(id)
                 .arg(i);
    }
    return s + QStringLiteral("</procedures></tools>");
}

QString BookmarkFile(int bookmarks)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><bookmarks>");
    for (int i = 0; i < bookmarks; ++i)
        s += QStringLiteral("<bookmark keywords='k%1' document='/home/u/doc%1.xml' xpath='/r/a[%1]'/>").arg(i);
    return s + QStringLiteral("</bookmarks>");
}

void Write(const QString& path, const QString& text)
{
    // Truncating matters because the same path is written again for every size and run: a shorter
    // text would otherwise leave the tail of a longer one behind it. The file is closed when f
    // goes out of scope, so the whole text has left Qt's buffer before the caller lets a store
    // read the path.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// One row of the benchmark. The three steps work on the same ManagerTools and rely on being run in
// the order load, normalize, save, each taking over what the step before left in the store.
struct Store
{
    const char* name;
    // Name inside the settings folder. It has to be the name the store itself loads and saves,
    // since the steps are given no path.
    const char* file;
    int fullSize;
    // Returns the file text for a given number of entries, so one row serves all three sizes.
    std::function<QString(int)> make;
    std::function<void(ManagerTools&)> load, normalize, save;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir program;
    Manager manager(program.path());
    // The folder source is set before InitFolders so that the settings files land in the temporary
    // folder and not in the user's own. The lambda refers to home, which is declared before
    // manager and so is destroyed after it.
    manager.SetAppDataFolderSource([&home] { return home.path(); });
    manager.InitFolders();
    manager.CreateSettingsFolders();
    ManagerTools stores(manager);

    const Store list[] = {
        {"palette items", "palette.xml", 10000, PaletteFile, [](ManagerTools& t) { t.LoadPalette(); },
         [](ManagerTools& t) { t.NormalizePalette(false); }, [](ManagerTools& t) { t.SavePalette(); }},
        {"searches + procedures", "tools.xml", 1000, [](int n) { return ToolsFile(n, n); },
         [](ManagerTools& t) { t.LoadTools(); }, [](ManagerTools& t) { t.NormalizeTools(false); },
         [](ManagerTools& t) { t.SaveTools(); }},
        {"bookmarks", "bookmark.xml", 10000, BookmarkFile, [](ManagerTools& t) { t.LoadBookmarks(); },
         [](ManagerTools& t) { t.NormalizeBookmarks(false); }, [](ManagerTools& t) { t.SaveBookmarks(); }},
    };

    std::printf("%-22s %7s %8s %10s %10s %10s %10s   %-14s %s\n", "store", "entries", "KB", "load ms", "normal ms",
                "save ms", "total ms", "total us/entry", "(DOM alone: parse ms, write ms)");
    for (const Store& s : list) {
        // For a full size of 10,000 this gives 2,500, 5,000 and 10,000. The tools row passes n for
        // both counts, so its "entries" stands for n searches plus n procedures, and its cost per
        // entry covers one of each.
        for (const int n : {s.fullSize / 4, s.fullSize / 2, s.fullSize}) {
            const QString path = QDir(manager.SettingsFolder()).filePath(QLatin1String(s.file));
            Write(path, s.make(n));
            // Best of three runs of each step, the file rewritten in between.
            qint64 best[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
            for (int run = 0; run < 3; ++run) {
                // Saving puts the normalised text over the generated one. Without a new file here,
                // the second and third run would load content that is already normalised, and the
                // best figure would come from easier work.
                Write(path, s.make(n));
                // Start-up loads into an empty store; dropping the last
                // run's tree is no part of it.
                for (qrx::xml::DomDocument d : {manager.PaletteStore(), manager.ToolsStore(), manager.BookmarkStore()})
                    SettingsXml::RemoveAllChildren(d);
                QElapsedTimer t;
                t.start();
                s.load(stores);
                best[0] = std::min(best[0], t.nsecsElapsed());
                t.restart();
                s.normalize(stores);
                best[1] = std::min(best[1], t.nsecsElapsed());
                t.restart();
                s.save(stores);
                best[2] = std::min(best[2], t.nsecsElapsed());
            }
            // The minimum is kept for each step on its own, so the total may join the load of one
            // run with the save of another. It can be lower than any single run took.
            const qint64 total = best[0] + best[1] + best[2];
            // The share of the DOM layer itself: parsing the same file and
            // writing the saved one, with no store work around them.
            const QString saved = QDir(manager.SettingsFolder()).filePath(QLatin1String(s.file));
            qint64 parse = INT64_MAX, write = INT64_MAX;
            for (int run = 0; run < 3; ++run) {
                Write(path, s.make(n));
                // Each run parses into a new document, so the timed parse never includes dropping
                // an earlier tree.
                qrx::xml::DomDocument d = qrx::xml::DomDocument::create();
                QElapsedTimer t;
                t.start();
                d.load(path);
                parse = std::min(parse, t.nsecsElapsed());
                d.load(saved);
                t.restart();
                d.save(path);
                write = std::min(write, t.nsecsElapsed());
            }
            // Times are kept in nanoseconds until here. A total of 50 ms over 10,000 entries is
            // 50,000,000 / 1000 / 10,000 = 5.00 us per entry.
            std::printf("%-22s %7d %8lld %10.1f %10.1f %10.1f %10.1f   %-14.2f %.1f, %.1f\n", s.name, n,
                        QFileInfo(saved).size() / 1024, Ms(best[0]), Ms(best[1]), Ms(best[2]), Ms(total),
                        double(total) / 1000.0 / n, Ms(parse), Ms(write));
        }
    }
    std::printf("target: load, normalise and save each at most 200 ms at the full size\n");
    return 0;
}
