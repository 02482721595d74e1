// The browser window's conversion of the shown page into XHTML, the per-page
// procedure and the Script button, and the page automation for scripts.
#include "browser/BrowserScripts.h"
#include "browser/frmBrowser.h"
#include "browser/frmXhtmlConv.h"
#include "browser/xhtml/XhtmlTools.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/OptionsDictionary.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "core/UrlOrFile.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/XmlTools.h"
#include "platform/htmlview/WebBrowserControl.h"
#include "platform/ui/CloseDeferral.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using qrx::html::PageSnapshot;
using qrx::xml::DomDocument;
using qrx::xml::DomElement;

namespace {

constexpr int kAutomationTimeoutMs = 10000;
constexpr int kSnapshotTimeoutMs = 30000;
const QString kDublinCore = QStringLiteral("http://purl.org/dc/elements/1.1/");

QString OptionText(const char* key)
{
    return GlobalModule::gOptions ? GlobalModule::gOptions->Text(QLatin1String(key)) : QString();
}

bool OptionFlag(const char* key)
{
    return GlobalModule::gOptions && GlobalModule::gOptions->Boolean(QLatin1String(key), false);
}

QString SafeFileName(const QString& address)
{
    if (UrlOrFile* u = GlobalModule::gUrlOrFile.get())
        return u->FileNameFromUrl(address, UrlOrFile::FileNameForm::Safe);
    return QFileInfo(QUrl(address).path()).fileName();
}

// The name the save dialog proposes for a converted page: one that names no file in the folder
// the dialog opens in (the working folder when none is given), so that Enter alone never
// writes over a file, the page's own among them: "page-1.html", "page-2.html" when taken.
QString UnusedFileName(const QString& name, const QString& folder)
{
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const auto taken = [&dir](const QString& candidate) {
        const QFileInfo file(dir.filePath(candidate));
        return file.exists() || file.isSymLink();
    };
    const QFileInfo proposed(name);
    const QString suffix = proposed.suffix().isEmpty() ? QString() : QLatin1Char('.') + proposed.suffix();
    QString candidate = name;
    for (int n = 1; taken(candidate); ++n)
        candidate = proposed.completeBaseName() + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

} // namespace

PageConversionInput frmBrowser::ConversionInput(const PageSnapshot& snapshot)
{
    PageConversionInput input;
    for (const PageSnapshot::Node& n : snapshot.nodes()) {
        switch (n.nodeType) {
        case 1:
            input.append({PageConversionNode::Kind::Element, n.nodeName, n.outerHtml});
            break;
        case 8:
        case 10: {
            QString text;
            if (n.nodeType == 10)
                text = n.data;
            else if (n.data.size() >= 2 && n.data.startsWith(QLatin1Char('?')) && n.data.endsWith(QLatin1Char('?')))
                text = QLatin1Char('<') + n.data + QLatin1Char('>');
            else
                text = QStringLiteral("<!--") + n.data + QStringLiteral("-->");
            input.append({PageConversionNode::Kind::Comment, n.nodeName, text});
            break;
        }
        default:
            break;
        }
    }
    return input;
}

DomDocument frmBrowser::ConvertShownPage(XhtmlTools& tools, bool showMessage)
{
    if (!RefreshPageDocument())
        return DomDocument();
    if (Host.ShowPleaseWait)
        Host.ShowPleaseWait();
    const PageSnapshot snapshot = m_web->snapshot(kSnapshotTimeoutMs);
    const bool ok = snapshot.isValid() && tools.ConvertPage(ConversionInput(snapshot));
    if (Host.HidePleaseWait)
        Host.HidePleaseWait();
    const DomDocument dom = tools.ResultDocument();
    Manager* m = GlobalModule::gManager.get();
    // The nesting warning belongs to a document that was made; a page the
    // engine could not hand over is no such case.
    if (!ok && !dom.isNull()) {
        if (m) {
            m->SetStatusOk(false);
            m->SetStatusMessage(UiText(UiTextId::SinceTheSourcesSomeHTMLTags));
        }
        if (showMessage && Host.ShowMessage)
            Host.ShowMessage(UiText(UiTextId::SinceTheSourcesSomeHTMLTags));
    }
    if (Host.ReportCommandResult)
        Host.ReportCommandResult(ok || dom.isNull());
    return dom;
}

DomDocument frmBrowser::ConvertWithOptions(bool showMessage)
{
    XhtmlTools tools;
    tools.SetBaseUrl(m_currentUrl);
    tools.SetEncoding(OptionText("HtmlToXhtmlEncoding"));
    tools.SetResolveUrls(OptionFlag("HtmlToXhtmlAnchorAbs"));
    return ConvertShownPage(tools, showMessage);
}

DomDocument frmBrowser::GetXhtmlDocument()
{
    return ConvertWithOptions(false);
}

void frmBrowser::ConvertToXhtml()
{
    if (!RefreshPageDocument())
        return;
    // The wizard, the page read, the messages and the save dialog each wait in
    // a loop of their own: this window stays until the command has ended.
    const CloseDeferral::Hold hold;
    XhtmlOutputMode outputMode = XhtmlOutputMode::NewDocument;
    XhtmlMetadataMode metadataMode = XhtmlMetadataMode::None;
    XhtmlFilterMode filterMode = XhtmlFilterMode::None;
    QString outputPath, outputXPath;
    bool resolveUrls = false;
    {
        frmXhtmlConv wizard(window());
        wizard.ShowMessage = Host.ShowMessage;
        wizard.ShowSaveFileDialog = Host.ShowSaveFileDialogForTarget;
        if (Host.RunDialog)
            Host.RunDialog(wizard);
        else
            wizard.exec();
        if (!wizard.Accepted())
            return;
        outputMode = wizard.OutputMode();
        outputPath = wizard.OutputPath();
        outputXPath = wizard.OutputXPath();
        filterMode = wizard.FilterMode();
        metadataMode = wizard.MetadataMode();
        resolveUrls = wizard.ResolveUrls();
        if (outputMode == XhtmlOutputMode::AppendToDocument && !QFileInfo(outputPath).isFile())
            return;
    }
    const QString source = m_currentUrl.startsWith(QLatin1String("mk:@MSITStore:"))
                               ? m_currentUrl
                               : Manager::FormatPathForCopy(m_currentUrl, true, false, true, PercentEncoding::Utf8,
                                                            false, false, false, false);
    XhtmlTools tools;
    tools.SetBaseUrl(source);
    tools.SetEncoding(OptionText("HtmlToXhtmlEncoding"));
    tools.SetResolveUrls(resolveUrls);
    DomDocument dom = ConvertShownPage(tools, true);
    if (dom.isNull())
        return;
    if (filterMode != XhtmlFilterMode::None) {
        if (Host.ShowPleaseWait)
            Host.ShowPleaseWait();
        tools.FilterXhtml(dom.documentElement(), XhtmlFilterLevel(filterMode));
        if (Host.HidePleaseWait)
            Host.HidePleaseWait();
    }
    AddMetadata(dom, tools, metadataMode, source);
    DeliverConverted(dom, outputMode, outputPath, outputXPath, tools);
}

void frmBrowser::AddMetadata(DomDocument dom, XhtmlTools& tools, XhtmlMetadataMode mode, const QString& source)
{
    if (mode == XhtmlMetadataMode::None)
        return;
    DomElement head = tools.GetHead(dom, true);
    if (head.isNull())
        return;
    const QString title = tools.GetTitle(dom);
    // The offset in effect at this moment: the date carries its own zone.
    const QString date = ManagerUtil::FormatNowIso8601(true, false);
    XmlTools& x = DocumentGlobals::Tools();
    if (mode == XhtmlMetadataMode::MetaElements) {
        const QList<QPair<QString, QString>> metas = {{QStringLiteral("DC.Title"), title},
                                                      {QStringLiteral("DC.Source"), source},
                                                      {QStringLiteral("DC.Date"), date}};
        for (const auto& [name, content] : metas) {
            DomElement meta = x.CreateElementNs(QStringLiteral("meta"), XhtmlTools::XhtmlNamespace(), false);
            if (meta.isNull())
                continue;
            meta.setAttribute(QStringLiteral("name"), name);
            meta.setAttribute(QStringLiteral("content"), content);
            x.AppendChild(head, meta);
        }
        return;
    }
    DomElement rdf = x.CreateElementNs(QStringLiteral("rdf:RDF"), XhtmlTools::RdfNamespace(), true);
    if (rdf.isNull())
        return;
    rdf.setAttribute(QStringLiteral("xmlns:dc"), kDublinCore);
    rdf = x.AppendChild(head, rdf).toElement();
    DomElement description = x.CreateElementNs(QStringLiteral("rdf:Description"), XhtmlTools::RdfNamespace(), false);
    if (rdf.isNull() || description.isNull())
        return;
    description = x.AppendChild(rdf, description).toElement();
    x.SetAttributeValueNs(description, QStringLiteral("rdf:about"), source, true, XhtmlTools::RdfNamespace());
    if (!title.isEmpty())
        x.SetAttributeValueNs(description, QStringLiteral("dc:title"), title, true, kDublinCore);
    x.SetAttributeValueNs(description, QStringLiteral("dc:date"), date, true, kDublinCore);
}

void frmBrowser::DeliverConverted(const DomDocument& dom, XhtmlOutputMode mode, const QString& path,
                                  const QString& xpath, XhtmlTools& tools)
{
    if (mode == XhtmlOutputMode::NewDocument) {
        QString title = SafeFileName(m_currentUrl);
        if (!title.isEmpty() && DocumentGlobals::DocumentList().IsTitleUsed(title)) {
            QString unique;
            if (!DocumentGlobals::DocumentList().MakeUniqueTitle(title, unique))
                return;
            title = unique;
        }
        if (Host.OpenDomInNewWindow)
            Host.OpenDomInNewWindow(dom, title);
        return;
    }
    if (mode == XhtmlOutputMode::SaveToFile) {
        QString name = SafeFileName(m_currentUrl);
        if (name.isEmpty())
            name = QStringLiteral("index.html");
        Manager* m = GlobalModule::gManager.get();
        DomElement settings = m ? m->GetSettingsObject(QStringLiteral("FormBrowser"), true) : DomElement();
        const QString remembered =
            m ? m->GetParamString(settings, QStringLiteral("FileSaveAsDialogInitialPath"), QString()) : QString();
        // The name is free in the very folder the dialog is then told to open in: with none
        // remembered it opens where the last file dialog left off, the page's own folder, say.
        const QString folder = Host.SaveDialogFolder ? Host.SaveDialogFolder(remembered) : remembered;
        name = UnusedFileName(name, folder);
        QString target;
        if (!Host.ShowSaveFileDialog || !Host.ShowSaveFileDialog(folder, name, target) || target.isEmpty())
            return;
        // Written as every save of a user's file is: whole or not at all, its
        // links, owner and mode kept, never over a read-only file.
        const bool ok = Document::SaveHtmlCompatibleToFile(dom, target, tools);
        if (m)
            m->SetParamString(settings, QStringLiteral("FileSaveAsDialogInitialPath"),
                              QFileInfo(target).absolutePath());
        if (ok || !Host.ShowMessage)
            return;
        // The reason names the file (read-only, disk full, folder gone); a
        // failure without one gets the general text.
        const bool told = m && !m->StatusOk() && !m->StatusMessage().isEmpty();
        Host.ShowMessage(told ? m->StatusMessage() : UiText(UiTextId::TheDocumentCouldNotBeSaved));
        return;
    }
    tools.RemoveCharsetMeta(dom);
    ManagerEdits::AppendNodeToDocument(path, xpath, RelativeStep::Hit, dom.documentElement(), InsertPosition::LastChild,
                                       true);
}

void frmBrowser::RunPageScript()
{
    if (m_web->ReadyState() != 4 || m_scriptModule.isEmpty() || m_scriptFunction.isEmpty())
        return;
    BrowserScripts* scripts = BrowserScripts::Installed();
    if (!scripts)
        return;
    const DomDocument dom = m_scriptType == BrowserScriptType::WithDocument ? GetXhtmlDocument() : DomDocument();
    scripts->RunBrowserProcedure(m_scriptType, this, dom, m_scriptModule, m_scriptFunction, m_navigateId);
    emit PageScriptRan();
}

void frmBrowser::ApplyMatchingScripts()
{
    if (!m_firstPageComplete)
        return;
    // The page read and a costly match let events run: the window is held
    // as a document is (a client's close answers busy) and stays until the
    // jobs have ended.
    const DocumentHold held(DocumentHold::Window{this});
    const CloseDeferral::Hold hold;
    const DomDocument dom = ConvertWithOptions(false);
    if (dom.isNull())
        return;
    BrowserScripts* scripts = BrowserScripts::Installed();
    const bool ran = scripts && scripts->RunMatchingJobs(dom, this);
    if (!ran && Host.SetStatusTextById)
        Host.SetStatusTextById(UiTextId::NoScriptHasMatchedCurrentHTML);
}

bool frmBrowser::HtmlSet(qrx::html::HtmlElementMode elementMode, const QString& element, int index, const QString& text)
{
    if (!m_firstPageComplete || !RefreshPageDocument())
        return false;
    const auto r = m_web->htmlSet(int(elementMode), element, index, text, kAutomationTimeoutMs);
    return r.ok && r.value.toBool();
}

bool frmBrowser::HtmlMethod(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                            qrx::html::HtmlFormMethod method)
{
    if (!m_firstPageComplete || !RefreshPageDocument())
        return false;
    const auto r = m_web->htmlMethod(int(elementMode), element, index, int(method), kAutomationTimeoutMs);
    return r.ok && r.value.toBool();
}

bool frmBrowser::HtmlGet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                         qrx::html::HtmlTextMode textMode, const QString& attribute, QString& text)
{
    text.clear();
    if (!m_firstPageComplete || !RefreshPageDocument())
        return true;
    const auto r = m_web->htmlGet(int(elementMode), element, index, int(textMode), attribute, kAutomationTimeoutMs);
    text = r.ok ? r.value.toString() : QString();
    return r.ok;
}
