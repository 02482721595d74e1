/*
 * Drives a page in an embedded browser control as a set of tabs, with two native widgets taking
 * the page's place on the Script tab. Showing a tab binds the page if no document is held yet,
 * records the tab in the shared state, switches widgets and pane elements, then refreshes the
 * matching pane and focuses its field. The recorded tab decides later reloads too. Keywords travel
 * between the page's boxes and the settings under FormMain, filled after a binding and written
 * back only while a document is held.
 */
#include "taskpane/TaskPane.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/ui/CloseDeferral.h"
#include "taskpane/TaskPanePage.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

#include <QCoreApplication>
#include <QWidget>

using qrx::html::HtmlElement;
using qrx::xml::DomElement;

namespace {

struct TabEntry
{
    // Also the id of the pane's element: ShowPane passes the key to Element. The Script key is the
    // exception, as ShowTaskPaneTab never takes it to ShowPane.
    const char* key;
    TaskPaneTab tab;
    const char* focus; // the field focused after the refresh
};

constexpr TabEntry kTabs[] = {
    {"panePalette", TaskPaneTab::Palette, "palSeaKeyTxt"},     {"paneSearch", TaskPaneTab::Search, "seaSeaKeyTxt"},
    {"paneProcedure", TaskPaneTab::Procedure, "proSeaKeyTxt"}, {"paneTransform", TaskPaneTab::Transform, "traTraBtn"},
    {"paneBookmark", TaskPaneTab::Bookmark, "bkmSeaKeyTxt"},   {"tabKeyMacro", TaskPaneTab::Script, nullptr},
};

// The keyword boxes and where app.xml keeps each, under "FormMain".
constexpr QPair<const char*, const char*> kKeywordBoxes[] = {{"Palette", "palSeaKeyTxt"},
                                                             {"Search", "seaSeaKeyTxt"},
                                                             {"Procedure", "proSeaKeyTxt"},
                                                             {"Bookmark", "bkmSeaKeyTxt"}};

constexpr int kReadyStateComplete = 4;

} // namespace

// The members are built in the order the header declares them: the state before the panes that
// take it, the palette before the transform pane, and the dispatch last because it takes all five.
TaskPane::TaskPane(qrx::html::HtmlHost& webTaskPane, QWidget* page, QWidget* scriptTree, QWidget* scriptExecute,
                   TaskPaneWindowServices& window)
    : m_web(webTaskPane)
    , m_page(page)
    , m_scriptTree(scriptTree)
    , m_scriptExecute(scriptExecute)
    , m_palette(m_state, window)
    , m_search(m_state, window)
    , m_procedure(m_state, window)
    , m_bookmark(m_state, window)
    , m_transform(m_state, window, m_palette)
    , m_dispatch(m_state, window, m_palette, m_search, m_procedure, m_bookmark, m_transform)
{ }

// Members are destroyed in reverse order, the dispatch first and the state with its binders after
// the panes. The page's handlers hold the dispatch's this pointer, so they must be removed here,
// before any member goes.
TaskPane::~TaskPane()
{
    // No event of the page may reach a pane being destroyed.
    for (int i = 0; i < TaskPaneState::ListCount; ++i)
        m_state.ListBinder(TaskPaneList(i)).clear();
    m_state.mHtmlBody.clear();
}

TaskPaneTab TaskPane::TabOfKey(const QString& key)
{
    for (const TabEntry& t : kTabs)
        if (key == QLatin1String(t.key))
            return t.tab;
    return TaskPaneTab::None;
}

void TaskPane::BindTaskPanePage()
{
    // Leaving before the state is touched keeps taskPaneDocument as it was, so on a first attempt
    // it stays null and the next ShowTaskPaneTab tries again.
    qrx::html::HtmlDocument* document = m_web.document();
    if (!document || !document->body())
        return;
    m_state.taskPaneDocument = document;
    m_state.mHtmlBody.clear();
    m_state.mHtmlBody.bind(document->body());
    TaskPanePage::BuildTaskPanePage(m_state, document->body());
    // Must follow the building of the page: HookPageEvents passes over every list binder that is
    // not bound by then.
    m_dispatch.HookPageEvents();
    // Let the page show before the boxes are filled; a close meanwhile waits, as this pane
    // goes on below.
    {
        const CloseDeferral::Hold hold;
        QCoreApplication::processEvents();
    }
    RestoreTaskPaneKeywords();
}

void TaskPane::ActivateTaskPane(const QString& selectedTabKey)
{
    ManagerTools::Shared().NormalizePalette(false);
    // This order matters: ShowTaskPaneTab sets taskPaneState, and the reload after it picks its
    // pane from that value.
    ShowTaskPaneTab(selectedTabKey);
    ReloadCurrentTaskPaneItem();
}

void TaskPane::ShowTaskPaneTab(const QString& key)
{
    if (!m_state.taskPaneDocument)
        BindTaskPanePage();
    // Set after the binding, which runs pending events; should one of them switch tabs, the key of
    // this call still wins.
    m_state.taskPaneState = TabOfKey(key);
    const bool script = m_state.taskPaneState == TaskPaneTab::Script;
    if (script) {
        SetVisible(m_page, false);
        SetVisible(m_scriptTree, true);
        SetVisible(m_scriptExecute, true);
    } else {
        SetVisible(m_scriptTree, false);
        SetVisible(m_scriptExecute, false);
        SetVisible(m_page, true);
        ShowPane(key);
    }
    RefreshAndFocus(m_state.taskPaneState);
}

void TaskPane::SetVisible(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

void TaskPane::ShowPane(const QString& key)
{
    HtmlElement* body = m_state.taskPaneDocument ? m_state.taskPaneDocument->body() : nullptr;
    if (!body)
        return;
    if (m_web.readyState() != kReadyStateComplete)
        body->setScrollTop(0);
    // A key with no element leaves here, before any pane is hidden, so the page keeps what it
    // showed.
    HtmlElement* pane = m_state.Element(key);
    if (!pane)
        return;
    pane->style().setDisplay(QStringLiteral("block"));
    // Only direct children of the body that are DIV elements count as panes, so other page content
    // stays as it is. The node type is checked before the cast to HtmlElement.
    for (qrx::html::HtmlNode* child = body->firstChild(); child; child = child->nextSibling()) {
        if (child == pane || child->nodeType() != qrx::html::HtmlNode::ElementNode
            || child->nodeName() != QLatin1String("DIV"))
            continue;
        auto* other = static_cast<HtmlElement*>(child);
        if (other->style().display() != QLatin1String("none"))
            other->style().setDisplay(QStringLiteral("none"));
    }
}

void TaskPane::RefreshAndFocus(TaskPaneTab tab)
{
    switch (tab) {
    case TaskPaneTab::Palette:
        m_palette.UpdatePalettePane();
        break;
    case TaskPaneTab::Search:
        m_search.UpdateQueryPane();
        break;
    case TaskPaneTab::Procedure:
        m_procedure.UpdateProcedurePane();
        break;
    case TaskPaneTab::Transform:
        m_transform.UpdateTransformPane();
        break;
    case TaskPaneTab::Bookmark:
        m_bookmark.UpdateBookmarkPane();
        break;
    case TaskPaneTab::Script:
    case TaskPaneTab::None:
        if (m_scriptTree)
            m_scriptTree->setFocus();
        return;
    }
    // Only the five page tabs get this far. Search, for instance, matches the second row and
    // focuses seaSeaKeyTxt once its pane is refreshed.
    for (const TabEntry& t : kTabs)
        if (t.tab == tab && t.focus)
            FocusTaskPaneElement(QLatin1String(t.focus));
}

void TaskPane::FocusTaskPaneElement(const QString& id)
{
    if (!m_state.taskPaneDocument)
        return;
    // The control takes the keyboard only when it is shown.
    if (m_page && m_page->isVisible())
        m_web.setFocus();
    // Focus goes from the outside in: the control, the body, then the element. An id with no
    // element leaves it on the body.
    if (HtmlElement* body = m_state.taskPaneDocument->body())
        body->focus();
    if (HtmlElement* element = m_state.Element(id))
        element->focus();
}

void TaskPane::RestoreTaskPaneKeywords()
{
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement formMain = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    for (const auto& [section, box] : kKeywordBoxes)
        RestoreKeywordBox(formMain, QLatin1String(section), QLatin1String(box));
}

void TaskPane::RestoreKeywordBox(const DomElement& formMain, const QString& sectionName, const QString& boxId)
{
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement section = m->GetChildSettingsObject(formMain, sectionName, true);
    HtmlElement* box = m_state.Element(boxId);
    const DomElement keywords = m->GetChildSettingsObject(section, QStringLiteral("SearchKeywords"), true);
    if (keywords.isNull())
        return;
    // Only the first param element counts. With a text node, then params of value a and b, the box
    // gets a and the loop ends; with no param the box keeps its content.
    for (qrx::xml::DomNode child = keywords.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != qrx::xml::DomNodeType::Element || child.nodeName() != QLatin1String("param"))
            continue;
        const QString value =
            DocumentGlobals::Tools().GetAttrString(child.toElement(), QStringLiteral("value"), QString(), true);
        if (box)
            box->setValue(value);
        return;
    }
}

void TaskPane::SaveTaskPaneKeywords()
{
    Manager* m = Controller();
    if (!m || !m_state.taskPaneDocument)
        return;
    // What was typed since the last event of the page.
    m_state.taskPaneDocument->syncFromPage();
    const DomElement formMain = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    for (const auto& [section, box] : kKeywordBoxes)
        SaveKeywordBox(formMain, QLatin1String(section), QLatin1String(box));
}

void TaskPane::SaveKeywordBox(const DomElement& formMain, const QString& sectionName, const QString& boxId)
{
    Manager* m = Controller();
    if (!m || !m_state.taskPaneDocument)
        return;
    const HtmlElement* box = m_state.Element(boxId);
    const DomElement section = m->GetChildSettingsObject(formMain, sectionName, true);
    DomElement keywords = m->GetChildSettingsObject(section, QStringLiteral("SearchKeywords"), true);
    // Tested before anything is removed: a box missing from the page must not cost the user the
    // stored keywords.
    if (keywords.isNull() || !box)
        return;
    XmlTools& tools = DocumentGlobals::Tools();
    // The old entries give way to a single param, so repeated saves do not pile up and
    // RestoreKeywordBox finds the value first. Typing foo bar leaves one param with an empty name
    // and the value foo bar.
    tools.RemoveAllChildren(keywords);
    DomElement param = keywords.ownerDocument().createElement(QStringLiteral("param"));
    param.setAttribute(QStringLiteral("name"), QString());
    param.setAttribute(QStringLiteral("value"), box->value());
    keywords.appendChild(param);
}

void TaskPane::ReloadCurrentTaskPaneItem()
{
    // Relies on taskPaneState being current. An empty id means the tab has no current item;
    // Transform and Bookmark stay as their refresh made them.
    switch (m_state.taskPaneState) {
    case TaskPaneTab::Palette:
        if (!m_state.currentPaletteItemId.isEmpty())
            m_palette.ShowPaletteItem(m_state.currentPaletteItemId);
        break;
    case TaskPaneTab::Search:
        if (!m_state.currentQueryId.isEmpty())
            m_search.ShowQuery(m_state.currentQueryId);
        break;
    case TaskPaneTab::Procedure:
        if (!m_state.currentProcedureId.isEmpty())
            m_procedure.ShowProcedure(m_state.currentProcedureId);
        break;
    default:
        break;
    }
}
