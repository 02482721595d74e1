// Figures of the Palette and Bookmark panes on the page model (the headless
// host, no web engine): a keyword search among 10,000 palette items to the
// filled list, the preview of a 10 MB item (one large element and one large
// text), Remove All of 10,000 listed items, and 10,000 search hits added as
// bookmarks; then Remove All and Export of 5,000 to 20,000 palette items,
// Remove All of as many bookmarks (each linear, target 200 ms at 20,000) and
// the preview of node-form items of 10,000 to 160,000 rows (target 20 ms).
// Asserts nothing.
//
// Usage: palette_bench [runs]   (default: 5; the median is printed)

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPageTemplate.h"
#include "taskpane/TaskPane.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;

// The main window as far as the panes ask it: no view, every box answered OK.
class QuietWindow : public TaskPaneWindowServices
{
public:
    std::shared_ptr<Document> GetActiveDocument() override { return nullptr; }
    DomNode GetViewNode(const QString&, bool, RelativeStep) override { return {}; }
    bool FocusActiveView() override { return false; }
    void ReportCommandResult(bool) override { }
    void SetStatusText(const QString&) override { }
    void ShowOkMessage(UiTextId, UiTextId) override { }
    QString BrowseForFolder(const QString&) override { return {}; }
    QString ActiveViewSelectedNodePath() override { return {}; }
    void ClearActiveViewSelection() override { }
    bool SelectActiveViewNode(const QString&) override { return false; }
    void TakeXmlToolsError() override { }
    void ShowLastError(bool, bool) override { }
    void OpenDomInNewWindow(const DomDocument&, const QString&) override { }
    void ShowPleaseWait() override { }
    void HidePleaseWait() override { }
    bool CopyToPalette(PaletteCopyMode) override { return false; }
    bool InsertPaletteItem(InsertPosition, const QString&) override { return false; }
    int ShowMessageBoxById(UiTextId, int, std::optional<UiTextId>) override { return 1; }
    bool ShowOpenFileDialog(const QString&, bool, FileFilterKind, int, bool, QString&) override { return false; }
    QString savePath; // the file Save dialogs choose; none when empty
    bool ShowSaveFileDialog(const QString&, bool, FileFilterKind, int, bool, QString& name) override
    {
        // An empty savePath acts as a cancelled dialog, so an export needs the path set
        // beforehand.
        name = savePath;
        return !savePath.isEmpty();
    }
};

// Sorts its own copy and returns the element at size / 2, the upper middle one for an even count:
// of four values, the third smallest. An empty vector gives -1.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The median milliseconds of `measured` over the runs, `prepare` run before
// each outside the clock.
double Time(int runs, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // Preparation runs before every measurement because an action such as Remove All uses up
        // the data it works on.
        prepare();
        QElapsedTimer t;
        t.start();
        measured();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Median(ms);
}

void Line(const char* what, double ms, const char* target)
{
    std::printf("%-62s %10.2f ms   %s\n", what, ms, target);
    // Flushed line by line so that a figure appears as soon as it is known, even when the output
    // goes to a pipe or a file.
    std::fflush(stdout);
}

// The names are a shuffled sequence without duplicates as long as count shares no factor with
// 7919, which is prime. With 10,000 items, i = 1 gives item 7919 and i = 2 gives 15838 % 10000 =
// item 5838. The product stays within an int for the sizes used here, the largest being 19999 *
// 7919, about 158 million.
QString Fragments(int count)
{
    QString text;
    // Every third item, starting with the first, gets the keyword third and the others get other,
    // while common is on all of them. The number in the name is used again as the attribute n.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<fragment name='item %1' keywords='%2 common'><e n='%1'/></fragment>")
                    .arg((i * 7919) % count)
                    .arg(i % 3 == 0 ? QStringLiteral("third") : QStringLiteral("other"));
    return text;
}

// The reason the store refused the palette; empty when it loaded.
QString SetPalette(const QString& fragments)
{
    // The store is a handle, so loading through it replaces the palette that ManagerTools and the
    // pane work on.
    DomDocument store = GlobalModule::gManager->PaletteStore();
    if (!store.loadXML(QStringLiteral("<palette>") + fragments + QStringLiteral("</palette>")))
        return store.parseError().reason.trimmed();
    // Reached only after a successful load. The fragments are written without an id, and the
    // previews later look items up by id, so the raw markup is not enough for them.
    ManagerTools::Shared().NormalizePalette(true);
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first.
    // It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The configuration lives in the temporary directory, so replacing the palette and the
    // bookmarks does not touch the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and max turns that into one run. With no run
    // at all Median would report -1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
    Manager& m = *GlobalModule::gManager;
    m.InitFolders();
    if (!m.PrepareSettings() || !m.LoadAllSettings())
        return 1;
    qrx::html::HeadlessHtmlHost host;
    host.navigateInternal(qrx::html::HtmlPageTemplate::blank());
    // The document becomes available while events are processed. The loop gives up after 1000
    // passes of at most 10 ms each, about ten seconds.
    for (int i = 0; i < 1000 && !host.document(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!host.document())
        return 1;
    // Declared before the pane, which keeps using it, so that it is destroyed after the pane.
    QuietWindow window;
    {
        // The pane lives in this inner block so that it is gone before GlobalModule::Shutdown
        // runs.
        TaskPane pane(host, nullptr, nullptr, nullptr, window);
        pane.BindTaskPanePage();
        PalettePane& palette = pane.Palette();
        qrx::html::HtmlDocument& page = *host.document();
        // The host was sent to a blank page, so the search box and the list are looked up only
        // after the pane has bound its page.
        qrx::html::HtmlElement* box = page.getElementById(QStringLiteral("palSeaKeyTxt"));
        qrx::html::HtmlElement* list = page.getElementById(QStringLiteral("palResSel"));

        SetPalette(Fragments(10000));
        const auto noPrep = [] {};
        // An empty search box lists every item, which makes this the case with the longest list to
        // fill.
        box->setValue(QString());
        Line("search, 10,000 items, all listed", Time(runs, noPrep, [&] { palette.SearchPaletteItems(); }),
             "target <= 50 ms");
        // The keyword is on the items with i = 0, 3, 6 up to 9999, which makes 3,334 of the
        // 10,000.
        box->setValue(QStringLiteral("third"));
        Line("search, 10,000 items, one keyword (3,334 listed)",
             Time(runs, noPrep, [&] { palette.SearchPaletteItems(); }), "target <= 50 ms");

        // 10 MB of markup in one element, and one text as near 10 MB as the
        // XML loader takes in one text node (libxml2 refuses longer ones).
        constexpr int kLargestText = 9999000;
        QString children;
        // The row is 50 characters of plain ASCII, so characters equal bytes here. The loop stops
        // at the first length of 10,485,760 or more, which takes 209,716 rows.
        while (children.size() < 10 * 1024 * 1024)
            children += QStringLiteral("<row a='1'><cell>some text &amp; more</cell></row>");
        // Each item alone in the palette.
        const auto preview = [&](const char* what, const QString& fragment) {
            // The reason is kept because a refused document shows up only as a missing item below.
            // That case is printed and skipped, so no time is reported for a preview that had
            // nothing to show.
            const QString refused = SetPalette(fragment);
            const DomElement item = ManagerTools::Shared().GetPaletteItemByName(QStringLiteral("large"));
            if (item.isNull()) {
                std::printf("%-62s not measured: the palette did not load it: %s\n", what, qPrintable(refused));
                return;
            }
            const QString id = item.getAttribute(QStringLiteral("id"));
            Line(what, Time(runs, noPrep, [&] { palette.ShowPaletteItem(id); }), "target <= 50 ms");
        };
        preview("preview of a 10 MB element", QStringLiteral("<fragment name='large' type='1' format='raw'><table>")
                                                  + children + QStringLiteral("</table></fragment>"));
        preview("preview of a 10 MB text (9,999,000 characters)",
                QStringLiteral("<fragment name='large' type='3' format='raw'>") + QString(kLargestText, u'x')
                    + QStringLiteral("</fragment>"));

        box->setValue(QString());
        Line("remove all, 10,000 listed of 10,000",
             Time(
                 runs,
                 [&] {
                     // Each run removes what is listed, so the palette is loaded and searched
                     // again first. Without the search the list would not match the new palette,
                     // and the removal works on the listed items.
                     SetPalette(Fragments(10000));
                     palette.SearchPaletteItems();
                 },
                 [&] { palette.RemoveListedPaletteItems(); }),
             "target <= 1000 ms");
        // Read after the last run, these two counts show what the removal left in the store and in
        // the page's list, so a fast time that removed nothing would be noticed.
        std::printf("%-62s %10d\n", "  items left", ManagerTools::Shared().PaletteRoot().childNodes().length());
        std::printf("%-62s %10d\n", "  entries left", list->options().length());

        BookmarkPane& bookmarks = pane.Bookmark();
        ManagerTools& tools = ManagerTools::Shared();
        DomElement results = tools.SearchResultsRoot();
        Line("add search result, 10,000 hits",
             Time(
                 runs,
                 [&] {
                     // The bookmarks are reset before each run so that the 10,000 additions start
                     // from an empty store and the count printed afterwards belongs to one run.
                     m.BookmarkStore().loadXML(QStringLiteral("<bookmarks/>"));
                     // Takes the first child until none is left, which stays correct while the
                     // child list shrinks.
                     while (results.firstChild())
                         results.removeChild(results.firstChild());
                     for (int i = 0; i < 10000; ++i) {
                         // Created by the document that owns the results root, so the hit can be
                         // appended there. The XPath positions run from 1 to 10000, so no two hits
                         // name the same node.
                         DomElement hit = results.ownerDocument().createElement(QStringLiteral("hit"));
                         hit.setAttribute(QStringLiteral("filepath"), QStringLiteral("/data/doc.xml"));
                         hit.setAttribute(QStringLiteral("XPath"), QStringLiteral("/r/e[%1]").arg(i + 1));
                         results.appendChild(hit);
                     }
                 },
                 [&] { bookmarks.AddSearchResultBookmarks(); }),
             "target <= 1000 ms, one page update");
        std::printf("%-62s %10d\n", "  bookmarks", tools.BookmarksRoot().childNodes().length());

        // The lists at scale: each size alone, so the growth shows.
        char what[100];
        for (const int count : {5000, 10000, 20000}) {
            const QString n = QLocale(QLocale::English).toString(count);
            // Run before each removal and each export, so both start from a full palette and a
            // filled list at every size.
            const auto listAll = [&] {
                SetPalette(Fragments(count));
                palette.SearchPaletteItems();
            };
            std::snprintf(what, sizeof what, "palette remove all, %s listed", qPrintable(n));
            Line(what, Time(runs, listAll, [&] { palette.RemoveListedPaletteItems(); }), "target <= 200 ms");
            // The path is set for the export alone and cleared afterwards, which makes any later
            // Save dialog count as cancelled. Every run exports to this same file.
            window.savePath = dir.filePath(QStringLiteral("export.xml"));
            std::snprintf(what, sizeof what, "palette export, %s listed", qPrintable(n));
            Line(what, Time(runs, listAll, [&] { palette.ExportListedPaletteItems(); }), "target <= 200 ms");
            window.savePath.clear();
            std::snprintf(what, sizeof what, "bookmark remove all, %s listed", qPrintable(n));
            Line(what,
                 Time(
                     runs,
                     [&] {
                         QString marks;
                         // One arg call fills both places marked %1: i = 0 gives the id b1 and the
                         // path /r/e[1]. Ids and paths are therefore unique within the store.
                         for (int i = 0; i < count; ++i)
                             marks +=
                                 QStringLiteral("<bookmark id='b%1' document='/d.xml' xpath='/r/e[%1]'/>").arg(i + 1);
                         m.BookmarkStore().loadXML(QStringLiteral("<bookmarks>") + marks
                                                   + QStringLiteral("</bookmarks>"));
                         // Fills the pane's list from the store just loaded, since the measured
                         // call removes the bookmarks that are listed.
                         bookmarks.SearchBookmarks();
                     },
                     [&] { bookmarks.RemoveListedBookmarks(); }),
                 "target <= 200 ms");
        }
        for (const int rows : {10000, 40000, 160000}) {
            QString table;
            for (int i = 0; i < rows; ++i)
                table += QStringLiteral("<row a='%1'><cell>text</cell></row>").arg(i);
            // A prefixed root makes Node Tree store the node form.
            DomDocument source = DomDocument::create();
            source.loadXML(QStringLiteral("<p:table xmlns:p='urn:p'>") + table + QStringLiteral("</p:table>"));
            const QString n = QLocale(QLocale::English).toString(rows);
            for (const bool asChildren : {false, true}) {
                // Empties the palette first, so the copied item is alone in it and the two forms
                // do not affect each other's time.
                SetPalette(QString());
                const QString id = asChildren ? tools.CopyChildrenToPalette(source.documentElement())
                                              : tools.CopyNodeToPalette(source.documentElement());
                std::snprintf(what, sizeof what, "preview of a node-form item (%s) of %s rows",
                              asChildren ? "Children" : "Node Tree", qPrintable(n));
                Line(what,
                     Time(
                         runs, [] {}, [&] { palette.ShowPaletteItem(id); }),
                     "target <= 20 ms");
            }
        }
    }
    GlobalModule::Shutdown();
    return 0;
}
