// Edit > Clipboard: texts about the active child window put on the
// clipboard. Codes that concern the view's document content go to the view;
// paths, addresses and titles are formatted here.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/UiTextNames.h"
#include "core/UrlOrFile.h"
#include "document/Document.h"
#include "mainwindow/frmDateTime.h"
#include "platform/ui/CommonDialog.h"
#include "view/frmView.h"

#include <QAction>

namespace {

using Flag = ClipboardCopyFlag;

// The text of a chosen file for the URI items: a UTF-8 percent-encoded file
// URL that keeps characters at or above 256.
QString FileUri(const QString& path)
{
    return Manager::FormatPathForCopy(path, false, false, true, PercentEncoding::Utf8, true, false, false, false);
}

} // namespace

// Without Format the text is at most put in quotes; with it, FormatPathForCopy does the encoding,
// backslashes and quotes. isPageAddress matters in both cases: a document path without Format
// ignores Quote.
QString frmMain::ClipboardPathText(const QString& text, ClipboardCopyCode code, bool isPageAddress)
{
    const bool quote = code.testFlag(Flag::Quote);
    const bool doubleQuote = code.testFlag(Flag::DoubleQuote);
    if (!code.testFlag(Flag::Format)) {
        // A document's path goes as it is; an address may still be quoted.
        if (!isPageAddress || !quote)
            return text;
        const QChar q = doubleQuote ? u'"' : u'\'';
        return q + text + q;
    }
    // The masked bits are shifted down to a small number before they are looked up: a masked value
    // of 32 is passed on as 1.
    const PercentEncoding encoding = PercentEncodingOf((code & Flag::PathMode).toInt() >> 5);
    // A document's path is always a file path; an address is tested.
    return Manager::FormatPathForCopy(text, isPageAddress, false, code.testFlag(Flag::PercentEncode), encoding, false,
                                      code.testFlag(Flag::DoubleBackslash), quote, doubleQuote);
}

void frmMain::ClipboardCopy(ClipboardCopyCode code)
{
    // The kind of text is a range of codes; the low bits only say how.
    const int number = code.toInt();
    // Codes outside 0 to 2047 are dropped before the status or the clipboard is touched.
    if (number < 0 || number >= 2048)
        return;
    Manager* m = Controller();
    frmView* view = nullptr;
    if (GetActiveView(view)) {
        // The old status has to go before the copy, since the branch for a missing path sets a new
        // message that must stay.
        if (m)
            m->ClearStatus();
        bool ok = false;
        // Codes from DocumentPath up to, but not including, Xhtml are about the path and are
        // handled here; those on either side go to the view.
        if (number < int(Flag::DocumentPath) || number >= int(Flag::Xhtml)) {
            ok = view->CopyToClipboard(code);
        } else if (!view->Document() || !view->Document()->HasFilePath()) {
            // An untitled document has no path: the clipboard keeps what it has.
            if (m) {
                m->SetStatusOk(false);
                m->SetStatusMessage(m->GetUiText(UiTextId::TheDocumentHasNoFilePath));
            }
        } else {
            ok = ManagerUtil::SetClipboardText(ClipboardPathText(view->Document()->FilePath(), code, false));
        }
        ReportCommandResult(ok);
        return;
    }
    BrowserWindowServices* browser = nullptr;
    // Only the active child will do: copying from some other live browser window would give the
    // user a title or address they are not looking at.
    if (!GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        return;
    QString text;
    if (number >= int(Flag::PageTitle) && number < int(Flag::PageAddress))
        text = browser->PageTitle();
    else if (number >= int(Flag::PageAddress) && number < int(Flag::Xhtml))
        text = ClipboardPathText(browser->CurrentUrl(), code, true);
    else
        return;
    if (m)
        m->ClearStatus();
    ReportCommandResult(ManagerUtil::SetClipboardText(text));
}

// Cancelling the dialog leaves the clipboard as it was.
void frmMain::CopyAbsoluteUriOfFile()
{
    QString path;
    if (!ShowOpenFileDialog(m_fileDialogs.Place().Folder(), false, FileFilterKind::AnyOrWeb, 1, true, path))
        return;
    ManagerUtil::SetClipboardText(FileUri(path));
}

// The document's path is the base of the relative address, so the checks come first and no dialog
// opens when there is nothing to relate the file to.
void frmMain::CopyRelativeUriOfFile()
{
    frmView* view = nullptr;
    if (!GetActiveView(view) || !view->Document() || !view->Document()->HasFilePath())
        return;
    // Both addresses go through FileUri, so they are encoded alike and their common part compares
    // equal.
    const QString base = FileUri(view->Document()->FilePath());
    QString path;
    if (!ShowOpenFileDialog(m_fileDialogs.Place().Folder(), false, FileFilterKind::AnyOrWeb, 1, true, path))
        return;
    QString relative;
    if (UrlOrFile().RelativeUrl(base, FileUri(path), relative) && !relative.isEmpty())
        ManagerUtil::SetClipboardText(relative);
}

// The dialog starts from the colour chosen last. On cancel, text and m_lastColor stay unchanged.
bool frmMain::ChooseHtmlColor(QString& text)
{
    CommonDialog dialog(this);
    dialog.Color = m_lastColor;
    dialog.CancelError = true;
    if (!dialog.ShowColor())
        return false;
    m_lastColor = dialog.Color;
    // The colour is taken apart from the lowest byte up: 0xC08040 is passed on as 64, 128 and 192.
    return ManagerUtil::FormatHtmlColor(text, int(m_lastColor & 0xFF), int((m_lastColor >> 8) & 0xFF),
                                        int((m_lastColor >> 16) & 0xFF));
}

void frmMain::CopyHtmlColor()
{
    QString text;
    const bool chosen = ChooseHtmlColor(text);
    // Runs after a cancel too, so that hidden child windows come back whatever the user chose.
    ShowHiddenChildWindows();
    if (chosen)
        ManagerUtil::SetClipboardText(text);
}

void frmMain::CopyDateAndTime()
{
    QString text;
    bool confirmed = false;
    {
        // The inner block ends the dialog's life before the child windows are shown again; the
        // text is copied out while the dialog still exists.
        frmDateTime dialog(this);
        dialog.Load();
        RunDialog(dialog);
        confirmed = dialog.Confirmed();
        if (confirmed)
            text = dialog.ResultText();
    }
    ShowHiddenChildWindows();
    if (confirmed)
        ManagerUtil::SetClipboardText(text);
}

void frmMain::ConnectClipboardCommands()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    // The table ties a menu item to a code only. Which window the text comes from is settled in
    // ClipboardCopy, when the item is triggered.
    static const std::pair<const char*, ClipboardCopyCode> kCopies[] = {
        {"mnuEditCopyClipboardXml", Flag::XmlSource},
        {"mnuEditCopyClipboardXPath", Flag::XPath},
        {"mnuEditCopyClipboardXmlName", Flag::NodeName},
        {"mnuEditCopyClipboardXmlVal", Flag::NodeValue},
        {"mnuEditCopyClipboardXhtml", Flag::XhtmlDialog},
        {"mnuEditCopyClipboardFile", Flag::PageAddress},
        {"mnuEditCopyClipboardUriDoc", Flag::PageAddress | Flag::Format},
        {"mnuEditCopyClipboardTitle", Flag::PageTitle},
    };
    // The code is copied into the handler, which outlives the loop; the form code = code is used
    // because C++17 does not let a lambda capture a structured binding by its bare name.
    for (const auto& [name, code] : kCopies)
        on(name, [this, code = code] { ClipboardCopy(code); });
    on("mnuEditCopyClipboardUriRel", [this] { CopyRelativeUriOfFile(); });
    on("mnuEditCopyClipboardUriAbs", [this] { CopyAbsoluteUriOfFile(); });
    on("mnuEditCopyClipboardHtmlColor", [this] { CopyHtmlColor(); });
    on("mnuEditCopyClipboardDate", [this] { CopyDateAndTime(); });
}
