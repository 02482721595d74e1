// The palette commands of the main window: copying the selection of the
// active view, or a link to a web page, into the palette's scratch item, and
// finding the item a view inserts.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "browser/xhtml/XhtmlGlobals.h"
#include "browser/xhtml/XhtmlTools.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/xml/DomError.h"
#include "taskpane/TaskPane.h"
#include "tools/ManagerTools.h"
#include "view/frmView.h"

using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

// The node without its children (an element keeps its attributes, an
// attribute its value); null when the DOM refuses, with the reason kept.
DomNode CloneAlone(const DomNode& node)
{
    XmlTools& tools = DocumentGlobals::Tools();
    try {
        DomNode clone = node.cloneNode(false);
        // The value is set by hand on an attribute's clone, so that it does not depend on what a
        // shallow clone of an attribute brings along.
        if (node.nodeType() == DomNodeType::Attribute)
            clone.toAttribute().setValue(node.nodeValue());
        return clone;
    } catch (const qrx::xml::DomError& e) {
        // The reason goes to the shared tools, and the null node tells CopyToPalette to fetch it
        // from there with TakeXmlToolsError.
        tools.RecordDomError(e);
        return {};
    }
}

} // namespace

// Each mode ends in one call to the store, which answers with the id of the item it filled; an
// empty id means the copy failed. With no active browser or view, the method returns false without
// reporting anything itself.
bool frmMain::CopyToPalette(PaletteCopyMode mode)
{
    ManagerTools& store = ManagerTools::Shared();
    QString id;
    if (mode == PaletteCopyMode::WebLink) {
        BrowserWindowServices* browser = nullptr;
        if (!GetActiveBrowser(browser, ActiveBrowserMode::OrFirstLive) || !browser)
            return false;
        XmlTools& tools = DocumentGlobals::Tools();
        qrx::xml::DomElement link = XhtmlGlobals::Tools().CreateXhtmlElement(QStringLiteral("a"));
        bool appended = false;
        if (!link.isNull()) {
            tools.SetAttribute(link, QStringLiteral("href"), browser->CurrentUrl());
            try {
                appended = !tools.AppendChild(link, link.ownerDocument().createTextNode(browser->PageTitle())).isNull();
            } catch (const qrx::xml::DomError& e) {
                tools.RecordDomError(e);
            }
        }
        // Three failures meet here: no element was made, the append gave null, or the DOM threw.
        // TakeXmlToolsError must run before the report, because ReportCommandResult reads the
        // reason from the Manager.
        if (!appended) {
            TakeXmlToolsError();
            ReportCommandResult(false);
            return false;
        }
        id = store.CopyNodeToPalette(link);
    } else {
        frmView* view = nullptr;
        if (!GetActiveView(view))
            return false;
        const DomNode node = view->SelectedNode();
        if (node.isNull()) {
            // No DOM call failed here, so the reason is put into the Manager by hand; otherwise
            // the status bar would show an older reason or just the general error text.
            if (Manager* m = GlobalModule::gManager.get()) {
                m->SetStatusOk(false);
                m->SetStatusMessage(m->GetUiText(UiTextId::NoNodeIsSelected));
            }
            ReportCommandResult(false);
            return false;
        }
        const bool attribute = node.nodeType() == DomNodeType::Attribute;
        if (mode == PaletteCopyMode::Attributes) {
            id = store.CopyAttributesToPalette(node);
        } else if (mode == PaletteCopyMode::NodeAlone || (mode == PaletteCopyMode::Children && attribute)) {
            // An attribute takes this way for Children too: with id="5" selected, both modes copy
            // the attribute with its value 5, while an element in Children mode goes on to
            // CopyChildrenToPalette.
            const DomNode clone = CloneAlone(node);
            if (clone.isNull()) {
                TakeXmlToolsError();
                ReportCommandResult(false);
                return false;
            }
            id = store.CopyNodeToPalette(clone);
        } else if (mode == PaletteCopyMode::Children) {
            id = store.CopyChildrenToPalette(node);
        } else {
            id = store.CopyNodeToPalette(node);
        }
    }
    const bool ok = !id.isEmpty();
    if (ok)
        m_taskPane->Palette().ShowPaletteItem(id);
    ReportCommandResult(ok);
    return ok;
}

// An empty name stands for the item current in the task pane, and any other name is looked up in
// the shared store. Without a manager the result is a null element, so callers must test it.
qrx::xml::DomElement frmMain::FindPaletteItem(const QString& name)
{
    if (!GlobalModule::gManager)
        return {};
    if (name.isEmpty())
        return m_taskPane->Palette().CurrentPaletteItem();
    return ManagerTools::Shared().GetPaletteItemByName(name);
}
