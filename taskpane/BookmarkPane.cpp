/*
 * Runs the bookmark section of the task pane: the page's HTML elements are the form and the shared
 * ManagerTools store holds the bookmarks. A search fills the list "bkmResSel" with options whose
 * value is a bookmark id, and list events and removals find their bookmark through that id. The
 * state shared between operations is m_state.currentBookmarkId; when it is empty, the
 * current-bookmark section is emptied and hidden. Failures are first written to the Manager's
 * status and then reported through the window, so that order has to be kept.
 */
#include "taskpane/BookmarkPane.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "taskpane/PalettePane.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

#include <QFileInfo>

using qrx::html::HtmlElement;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

constexpr int kButtonsOk = 0;
constexpr int kButtonsOkCancel = 1;
// With kButtonsOkCancel: Enter answers Cancel, for questions whose OK removes what the user kept.
constexpr int kCancelIsDefault = 256;
constexpr int kAnswerOk = 1;

// Leaves the failure in the Manager's status without reporting it; callers follow up with
// m_window.ReportCommandResult. Without a controller the message is dropped.
void SetFailed(const QString& message)
{
    if (Manager* m = Controller()) {
        m->SetStatusOk(false);
        m->SetStatusMessage(message);
    }
}

QString Attribute(const DomElement& element, const char* name)
{
    return element.getAttribute(QLatin1String(name));
}

} // namespace

// Rebuilds the result list from the store. A bookmark is listed when its "keywords" attribute
// passes the match against the words typed in the box.
void BookmarkPane::SearchBookmarks()
{
    ManagerTools& tools = ManagerTools::Shared();
    tools.NormalizeBookmarks(false);
    const HtmlElement* box = m_state.Element(QStringLiteral("bkmSeaKeyTxt"));
    HtmlElement* list = m_state.Element(QStringLiteral("bkmResSel"));
    if (!list)
        return;
    // A page without the keyword box is searched as if the box were empty.
    const QStringList words = PalettePane::SearchWords(box ? box->value() : QString());
    // Emptied before the store is read, so a store without a root leaves an empty list and not the
    // previous result.
    list->setInnerText(QString());
    QList<qrx::html::HtmlRef<HtmlElement>> options;
    const DomElement root = tools.BookmarksRoot();
    // A null root gives a null first node, which ends the loop before its first pass.
    for (DomNode c = root.isNull() ? DomNode() : root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("bookmark"))
            continue;
        const DomElement bookmark = c.toElement();
        if (!PalettePane::KeywordsMatch(words, Attribute(bookmark, "keywords")))
            continue;
        const qrx::html::HtmlRef<HtmlElement> option =
            m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
        option->setText(Attribute(bookmark, "document") + QLatin1Char(' ') + Attribute(bookmark, "xpath"));
        // The id travels as the option's value; picking and removing read it back from there, so
        // the visible text can change freely but this value cannot.
        option->setValue(Attribute(bookmark, "id"));
        options.append(option);
    }
    // The options are collected first and handed over in one call, after the walk.
    list->addOptions(options);
}

void BookmarkPane::OnBookmarkListEvent(ListEvent event)
{
    const int index = m_state.EntryToActOn(TaskPaneList::Bookmarks, event);
    if (index < 0)
        return;
    HtmlElement* list = m_state.Element(QStringLiteral("bkmResSel"));
    HtmlElement* option = list ? list->options().item(index) : nullptr;
    if (!option)
        return;
    const QString id = option->value();
    // The fields are loaded only for a different bookmark. A repeated click on the current one
    // therefore does not overwrite keywords being typed in "bmkCurKeyTxt", but it still jumps.
    if (id != m_state.currentBookmarkId)
        ShowBookmark(id);
    JumpToBookmark(id);
}

bool BookmarkPane::JumpToBookmark(const QString& id)
{
    Manager* m = Controller();
    // The result is read from the Manager's status at the end, so a failure left by an earlier
    // command must be cleared first or it would count as this jump's.
    if (m)
        m->ClearStatus();
    const DomElement bookmark = ManagerTools::Shared().GetBookmark(id);
    if (bookmark.isNull()) {
        m_window.ReportCommandResult(false);
        return false;
    }
    const QString path = Attribute(bookmark, "document");
    std::shared_ptr<Document> open;
    // The cases run from cheapest to dearest: no path stored, then neither an open document nor a
    // file on disk, then the jump itself. A document that is already open passes the second test
    // even when its file is gone.
    if (path.isEmpty()) {
        SetFailed(UiText(UiTextId::TheBookmarkNamesNoDocumentFile));
    } else if (!DocumentGlobals::DocumentList().FindByPath(path, open) && !QFileInfo(path).isFile()) {
        // Said here rather than in a box: a bookmark outliving its file is
        // an everyday thing.
        SetFailed(UiText(UiTextId::FileDoesntExist) + QLatin1Char(' ') + path);
    } else if (!ManagerTools::Shared().JumpToBookmark(id)) {
        // The window has shown why the file did not load.
        if (!m || m->StatusOk())
            SetFailed(UiText(UiTextId::TheFileCouldNotBeOpened) + path);
    }
    // A node the XPath no longer finds leaves the status failed.
    const bool ok = m && m->StatusOk();
    m_window.ReportCommandResult(ok);
    return ok;
}

// Makes the bookmark current and fills the section from its attributes. An id the store does not
// know empties currentBookmarkId, and UpdateBookmarkPane then clears and hides the section.
void BookmarkPane::ShowBookmark(const QString& id)
{
    const DomElement bookmark = ManagerTools::Shared().GetBookmark(id);
    if (bookmark.isNull()) {
        m_state.currentBookmarkId.clear();
    } else {
        m_state.currentBookmarkId = id;
        const QString keywords = Attribute(bookmark, "keywords");
        if (HtmlElement* e = m_state.Element(QStringLiteral("bmkCurKey")))
            e->setInnerText(keywords);
        if (HtmlElement* e = m_state.Element(QStringLiteral("bmkCurKeyTxt")))
            e->setValue(keywords);
        if (HtmlElement* e = m_state.Element(QStringLiteral("bmkDoc")))
            e->setInnerText(Attribute(bookmark, "document"));
        if (HtmlElement* e = m_state.Element(QStringLiteral("bmkXpath")))
            e->setInnerText(Attribute(bookmark, "xpath"));
    }
    UpdateBookmarkPane();
}

// Decides by currentBookmarkId alone and does not reload the fields; after a change to the
// bookmark's data, call ShowBookmark instead.
void BookmarkPane::UpdateBookmarkPane()
{
    if (m_state.currentBookmarkId.isEmpty()) {
        ClearCurrentBookmark();
        return;
    }
    if (HtmlElement* section = m_state.Element(QStringLiteral("bmkCur")))
        section->style().setDisplay(QStringLiteral("block"));
}

void BookmarkPane::ClearCurrentBookmark()
{
    m_state.currentBookmarkId.clear();
    for (const char* id : {"bmkCurKey", "bmkDoc", "bmkXpath"}) {
        if (HtmlElement* e = m_state.Element(QLatin1String(id)))
            e->setInnerText(QString());
    }
    // This one is an input box, so its value is reset, not its inner text as for the three labels
    // above.
    if (HtmlElement* e = m_state.Element(QStringLiteral("bmkCurKeyTxt")))
        e->setValue(QString());
    if (HtmlElement* section = m_state.Element(QStringLiteral("bmkCur")))
        section->style().setDisplay(QStringLiteral("none"));
}

// Bookmarks the node selected in the active view under the document's file path, then shows the
// new bookmark as the current one. The checks come before the store is touched, so a refused
// request adds nothing.
void BookmarkPane::AddSelectionBookmark(int pathMode)
{
    // A new bookmark's XPath is the full location path, or one step through
    // the element's id attribute; any other number means the full path.
    const LocationPathMode mode =
        pathMode == int(LocationPathMode::ThroughId) ? LocationPathMode::ThroughId : LocationPathMode::Full;
    const std::shared_ptr<Document> document = m_window.GetActiveDocument();
    if (!document)
        return;
    // With nothing selected the view answers with its document.
    const DomNode node = m_window.GetViewNode(QString(), false, RelativeStep::Hit);
    if (node.isNull() || node.nodeType() == DomNodeType::Document) {
        SetFailed(UiText(UiTextId::NoNodeIsSelected));
        m_window.ReportCommandResult(false);
        return;
    }
    // A bookmark finds its document again by file path, so a document that has none cannot be
    // bookmarked.
    if (!document->HasFilePath()) {
        SetFailed(UiText(UiTextId::TheDocumentHasNoFileYet));
        m_window.ReportCommandResult(false);
        return;
    }
    XmlTools& tools = DocumentGlobals::Tools();
    // A step through an id names one element; without an id the path of
    // mode 2 is "//" and the node's own positional step (the last step of the
    // full path), which selects every node at that position under any
    // parent, so the full path is taken instead.
    QString xpath = tools.GetLocationPath(node, LocationPathMode::Full);
    if (mode == LocationPathMode::ThroughId && node.nodeType() == DomNodeType::Element) {
        // Dropping the first slash makes the two paths comparable. With the full path "/a/b[2]"
        // and the mode 2 path "//b[2]", the rest "/b[2]" is the end of the full path, so no id was
        // used and the full path stays. A step through an id does not match that end and replaces
        // it.
        const QString idPath = tools.GetLocationPath(node, LocationPathMode::ThroughId);
        if (!xpath.endsWith(idPath.mid(1)))
            xpath = idPath;
    }
    const HtmlElement* keywords = m_state.Element(QStringLiteral("bmkAddKeyTxt"));
    const QString id =
        ManagerTools::Shared().AddBookmark(document->FilePath(), xpath, keywords ? keywords->value() : QString());
    if (!id.isEmpty())
        ShowBookmark(id);
}

// Adds a bookmark for every search hit that has a file path, all with the keywords from the add
// box. Hits without a path are passed over and reported once, after the walk.
void BookmarkPane::AddSearchResultBookmarks()
{
    const HtmlElement* box = m_state.Element(QStringLiteral("bmkAddKeyTxt"));
    const QString keywords = box ? box->value() : QString();
    ManagerTools& tools = ManagerTools::Shared();
    const DomElement results = tools.SearchResultsRoot();
    if (results.isNull())
        return;
    QString last;
    bool skipped = false;
    for (DomNode c = results.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element)
            continue;
        const DomElement hit = c.toElement();
        const QString path = Attribute(hit, "filepath");
        // A hit in a document without a file could never be jumped to.
        if (path.isEmpty()) {
            skipped = true;
            continue;
        }
        // An empty id means there is no bookmark to show, so the last usable id is kept.
        const QString id = tools.AddBookmark(path, Attribute(hit, "XPath"), keywords);
        if (!id.isEmpty())
            last = id;
    }
    // The page is updated once, for the last bookmark added.
    if (!last.isEmpty())
        ShowBookmark(last);
    // Comes after ShowBookmark and does not undo anything: the bookmarks already added stay
    // although the command is reported as failed.
    if (skipped) {
        SetFailed(UiText(UiTextId::TheDocumentHasNoFileYet));
        m_window.ReportCommandResult(false);
    }
}

void BookmarkPane::ChangeBookmarkKeywords()
{
    DomElement bookmark = ManagerTools::Shared().GetBookmark(m_state.currentBookmarkId);
    const HtmlElement* box = m_state.Element(QStringLiteral("bmkCurKeyTxt"));
    if (bookmark.isNull() || !box)
        return;
    // Written straight into the store's element. The label is then read back from the attribute,
    // so it shows what was stored.
    bookmark.setAttribute(QStringLiteral("keywords"), box->value());
    if (HtmlElement* e = m_state.Element(QStringLiteral("bmkCurKey")))
        e->setInnerText(Attribute(bookmark, "keywords"));
}

void BookmarkPane::RemoveSelectedBookmark()
{
    // Needs both a current bookmark and a selected list entry; otherwise the user gets a message
    // and nothing is removed.
    HtmlElement* list = m_state.Element(QStringLiteral("bkmResSel"));
    const int index = list ? list->selectedIndex() : -1;
    HtmlElement* option = index >= 0 ? list->options().item(index) : nullptr;
    if (m_state.currentBookmarkId.isEmpty() || !option) {
        m_window.ShowMessageBoxById(UiTextId::SinceNoItemInTheList, kButtonsOk, UiTextId::Confirmation);
        return;
    }
    // The id is copied before the entry leaves the list, because it is still needed for the
    // comparison with the current bookmark below.
    const QString id = option->value();
    ManagerTools::Shared().RemoveBookmark(id);
    list->remove(index);
    if (id == m_state.currentBookmarkId)
        ClearCurrentBookmark();
}

void BookmarkPane::RemoveListedBookmarks()
{
    HtmlElement* list = m_state.Element(QStringLiteral("bkmResSel"));
    if (!list || list->options().length() == 0) {
        m_window.ShowMessageBoxById(UiTextId::SinceThereAreNoItemsIn, kButtonsOk, UiTextId::Confirmation);
        return;
    }
    // The flags are combined, 1 | 256 = 257: OK and Cancel, with Cancel as the default. An answer
    // other than OK leaves list and store untouched.
    const int answer = m_window.ShowMessageBoxById(UiTextId::RemoveAll_1931, kButtonsOkCancel | kCancelIsDefault,
                                                   UiTextId::Confirmation);
    if (answer != kAnswerOk)
        return;
    ClearCurrentBookmark();
    // One walk over the list and one over the store: removing entry by entry
    // walked both once per entry.
    QStringList ids;
    for (const HtmlElement* option : list->options().toList())
        ids << option->value();
    // The ids live in the options, so they are gathered and removed from the store before the list
    // is emptied.
    ManagerTools::Shared().RemoveBookmarks(ids);
    list->setInnerText(QString());
}
