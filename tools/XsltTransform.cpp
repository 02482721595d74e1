/*
 * Runs one transform from start to delivery. TransformXslt finds the source and the style sheet,
 * turns away modes without an output, then fills either a DOM or a text and hands it to the
 * caller, the clipboard, the palette, a document window or a browser. Without a style sheet
 * CopySource builds the DOM instead. Helpers that fail leave their reason through Fail or in the
 * XML tools, whose last error is shared state and must be read before another call changes it. An
 * empty string is returned both on failure and by modes that have no result, so the status tells
 * them apart.
 */
#include "tools/XsltTransform.h"

#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "tools/XhtmlLibraryOutput.h"
#include "tools/ManagerTools.h"
#include "tools/ToolsWindowServices.h"
#include "tools/TransformWatch.h"

#include <QFileInfo>
#include <QUrl>

using namespace qrx::xml;

namespace {

const QString kXhtml = QStringLiteral("http://www.w3.org/1999/xhtml");

bool IsBrowserMode(qint32 mode)
{
    // The range is 32 plus flags below it: bit 8 picks the file kind and the low three bits the
    // window. Mode 41 is 32 + 8 + 1, an ".xml" file for window choice 2.
    return mode >= 32 && mode <= 63;
}

// The window's please-wait window with a watch's Cancel, and its end.
WaitWatch::ShowCancellable ShowWaitOn(ToolsWindowServices* window)
{
    // Holds the bare window pointer, so the window must outlive the watch. The wait window is
    // shown first because a Cancel can only be given to one that is showing.
    return [window](std::function<void()> onCancel) {
        if (!window)
            return;
        window->ShowPleaseWait();
        window->SetPleaseWaitCancel(std::move(onCancel));
    };
}

std::function<void()> HideWaitOn(ToolsWindowServices* window)
{
    return [window] {
        if (!window)
            return;
        // Taken away while the window still shows, so that no Cancel is left calling into a watch
        // that is ending.
        window->SetPleaseWaitCancel({});
        window->HidePleaseWait();
    };
}

} // namespace

XsltTransform::XsltTransform(ManagerTools& tools)
    : m_tools(tools)
    , m_xhtml(std::make_unique<XhtmlLibraryOutput>())
    , m_setClipboard(&ManagerUtil::SetClipboardText)
{ }

XsltTransform::~XsltTransform() = default;

void XsltTransform::SetXhtmlHelpers(std::unique_ptr<XhtmlOutputHelpers> helpers)
{
    // Null brings the library helpers back, so `m_xhtml` is never null when CopySource or
    // ShowInBrowser uses it.
    m_xhtml = helpers ? std::move(helpers) : std::make_unique<XhtmlLibraryOutput>();
}

XmlTools& XsltTransform::Tools() const
{
    return DocumentGlobals::Tools();
}

QString XsltTransform::TransformXslt(const DomNode& sourceNode, const QString& sourceFile, const QString& sourceXPath,
                                     int absolute, const QString& styleSheetFile, const QString& styleSheetArgument,
                                     qint32 outputMode, const QString& destination, int bringToFront)
{
    XmlTools& tools = Tools();
    // The source and the style sheet come first, in every mode: a source that cannot be read or
    // a selection the user cancelled is a failure even where nothing would be delivered.
    DomDocument sourceDocument, styleDocument;
    // The two documents are declared out here so that what a file or text was parsed into stays at
    // hand for the whole call. A null source returns without a further reason: SourceNode has
    // already reported what counts as a failure.
    const DomNode source = SourceNode(sourceNode, sourceFile, sourceXPath, absolute, sourceDocument);
    if (source.isNull())
        return QString();
    DomNode styleSheet;
    // True with a null `styleSheet` means that none was named, which selects the plain copy below.
    if (!StyleSheet(styleSheetFile, styleSheetArgument, styleSheet, styleDocument))
        return QString();
    // Modes 16 to 31 would save to a file that no argument names: they do
    // nothing, like every other mode without an output.
    if (outputMode != 1 && outputMode != 2 && !IsBrowserMode(outputMode) && outputMode != 64 && outputMode != 128)
        return QString();

    DomDocument output;
    DomNode outputNode;
    QString text;
    ToolsWindowServices* waitWindow = m_tools.WindowServices();
    // Lives until the method returns, so the wait window, once shown, goes away only after the
    // output is delivered. Being declared after the documents, it also ends before they do.
    TransformWatch watch(ShowWaitOn(waitWindow), HideWaitOn(waitWindow));
    // A cancelled transform fails too, so the watch is asked first and the user reads that it was
    // cancelled rather than the tools' last error.
    const auto failed = [&] {
        return Fail(watch.Cancelled() ? m_tools.Controller().GetUiText(UiTextId::TheTransformWasCancelled)
                                      : tools.LastErrorDescription());
    };
    // The copy always yields a DOM, even for modes 1 and 2, which take their text from
    // `outputNode` and leave `text` empty.
    if (styleSheet.isNull()) {
        if (!CopySource(source, outputMode, output, outputNode))
            return Fail(tools.LastErrorDescription());
    } else if (outputMode >= 32) {
        output = tools.CreateDomDocument(false, false, false);
        if (output.isNull() || !tools.TransformNodeToObject(source, styleSheet, output))
            return failed();
        // The palette gets the whole result document here, while a plain copy hands it the copied
        // node only.
        outputNode = output;
    } else if (!tools.TransformNode(source, styleSheet, text)) {
        // Only modes 1 and 2 get this far, as the check above let no other mode below 32 through.
        return failed();
    }

    switch (outputMode) {
    case 1:
        return styleSheet.isNull() ? outputNode.xml() : text;
    case 2:
        m_setClipboard(styleSheet.isNull() ? outputNode.xml() : text);
        return QString();
    case 64: {
        // The palette item is made even without a window; only showing it needs one.
        const QString id = m_tools.CopyNodeToPalette(outputNode);
        if (ToolsWindowServices* window = m_tools.WindowServices())
            window->ShowPaletteItem(id);
        return QString();
    }
    case 128:
        if (ToolsWindowServices* window = m_tools.WindowServices())
            window->OpenDomInNewWindow(output, QString());
        return QString();
    default:
        return ShowInBrowser(output, outputMode, destination, bringToFront);
    }
}

// A pipe, a device or a folder would never load (a pipe would not even end): it is
// named as what it is, as an open names it.
bool XsltTransform::RegularFile(const QString& file, const QString& missing)
{
    // A link counts as what it points to, so a link to nothing is reported as missing.
    const QFileInfo info(file);
    if (info.isFile())
        return true;
    if (!info.exists())
        Fail(missing + file);
    else
        Fail(
            m_tools.Controller().GetUiText(info.isDir() ? UiTextId::ThisIsAFolderNotA : UiTextId::ThisIsNotARegularFile)
            + QLatin1Char(' ') + file);
    return false;
}

XsltTransform::DomNode XsltTransform::SourceNode(const DomNode& given, const QString& file, const QString& xpath,
                                                 int absolute, DomDocument& keep)
{
    // A given node wins over file and XPath, which are then not looked at, and `keep` stays null.
    if (!given.isNull())
        return given;
    XmlTools& tools = Tools();
    if (!file.isEmpty()) {
        if (!RegularFile(file, QStringLiteral("The source file does not exist: ")))
            return DomNode();
        // As an open loads it: entities its DTD declares need the DTD.
        keep = tools.CreateDomDocument(false, false, false);
        if (keep.isNull() || !Document::LoadFile(file, keep)) {
            Fail(QStringLiteral("The source file does not load: %1: %2")
                     .arg(file, keep.isNull() ? QString() : keep.parseError().reason.trimmed()));
            return DomNode();
        }
        if (xpath.isEmpty())
            return keep;
        // Set up after the load, so the watch covers the XPath selection alone; it ends on return,
        // before the caller's TransformWatch begins.
        const SelectionWatch watch(ShowWaitOn(m_tools.WindowServices()), HideWaitOn(m_tools.WindowServices()), keep);
        const DomNode hit = tools.SelectSingleNode(keep, xpath);
        // Only a selection that ran to its end and found nothing leaves the result empty
        // without a reason.
        if (watch.Cancelled())
            Fail(tools.LastErrorDescription());
        return hit;
    }
    ToolsWindowServices* window = m_tools.WindowServices();
    // Any nonzero `absolute` starts the path at the document. Without a window the source is null,
    // and the operation ends with no reason given.
    return window ? window->GetViewNode(xpath, absolute != 0, RelativeStep::Hit) : DomNode();
}

bool XsltTransform::StyleSheet(const QString& file, const QString& argument, DomNode& styleSheet, DomDocument& keep)
{
    XmlTools& tools = Tools();
    if (!file.isEmpty()) {
        if (!RegularFile(file, QStringLiteral("The style sheet does not exist: ")))
            return false;
        keep = tools.CreateDomDocument(false, false, false);
        if (keep.isNull() || !tools.LoadDocument(file, keep, false, false, false, 0)) {
            Fail(QStringLiteral("The style sheet does not load: ") + keep.parseError().reason.trimmed());
            return false;
        }
        if (argument.isEmpty()) {
            styleSheet = keep;
        } else {
            const SelectionWatch watch(ShowWaitOn(m_tools.WindowServices()), HideWaitOn(m_tools.WindowServices()),
                                       keep);
            styleSheet = tools.SelectSingleNode(keep, argument);
            // Checked before the null test below, so that a cancelled selection is not reported as
            // one that found nothing.
            if (watch.Cancelled()) {
                Fail(tools.LastErrorDescription());
                return false;
            }
        }
        // A null node must not leave here as success: the caller would take it for no style sheet
        // and deliver the untransformed copy.
        if (styleSheet.isNull()) {
            Fail(QStringLiteral("Nothing in the style sheet's file is selected by ") + argument);
            return false;
        }
        return true;
    }
    // Neither file nor text was named: a success that leaves `styleSheet` null.
    if (argument.isEmpty())
        return true;
    keep = tools.CreateDomDocument(false, false, false);
    if (keep.isNull() || !keep.loadXML(argument)) {
        Fail(QStringLiteral("The style sheet does not parse: ")
             + (keep.isNull() ? QString() : keep.parseError().reason.trimmed()));
        return false;
    }
    styleSheet = keep;
    return true;
}

bool XsltTransform::CopySource(const DomNode& source, qint32 mode, DomDocument& output, DomNode& outputNode)
{
    XmlTools& tools = Tools();
    output = tools.CreateDomDocument(false, false, false);
    if (output.isNull())
        return false;
    try {
        switch (source.nodeType()) {
        case DomNodeType::Element: {
            // A deep clone, since appending the source itself would move it out of its own
            // document.
            DomNode root = source.cloneNode(true);
            // These modes write an ".htm" file and need a page around the element: for mode 32 a
            // `p` becomes the content of html/body, for mode 40 it stays the root.
            if (mode >= 32 && mode <= 39) {
                DomElement page;
                if (!m_xhtml->WrapInHtmlBody(root, page))
                    return false;
                root = page;
            }
            output.appendChild(root);
            outputNode = output.documentElement();
            break;
        }
        case DomNodeType::Attribute: {
            // An attribute cannot stand directly in a document, so an `html` element carries it.
            // The output node is the attribute, so mode 1 returns its text without the carrier,
            // while a browser or a new window gets the whole document.
            DomElement html = output.createNode(DomNodeType::Element, QStringLiteral("html"), kXhtml).toElement();
            output.appendChild(html);
            const DomAttribute copy = source.cloneNode(true).toAttribute();
            html.setAttributeNode(copy);
            outputNode = copy;
            break;
        }
        case DomNodeType::Document:
            tools.MergeDocument(source.toDocument(), output, true, true);
            // The root element alone, so text modes leave out what stands beside it, such as a
            // comment before the root.
            outputNode = output.documentElement();
            break;
        default: {
            // Text cannot be a document's child either, so each remaining kind of node goes inside
            // an `html` element, and the output node is the copy in it.
            DomNode html = output.createNode(DomNodeType::Element, QStringLiteral("html"), kXhtml);
            output.appendChild(html);
            outputNode = html.appendChild(source.cloneNode(true));
            break;
        }
        }
    } catch (const DomError& e) {
        // Recorded in the tools because the caller builds its message from their last error.
        tools.RecordDomError(e);
        return false;
    }
    // A source document without a root element leaves nothing to deliver and counts as a failure.
    return !outputNode.isNull();
}

QString XsltTransform::ShowInBrowser(DomDocument& output, qint32 mode, const QString& destination, int bringToFront)
{
    Manager& m = m_tools.Controller();
    XmlTools& tools = Tools();
    // Bit 8 clear means HTML: mode 33 gives ".htm", mode 41 gives ".xml".
    const bool html = (mode & 8) == 0;
    const QString path = m.GetTempFilePath(html ? QStringLiteral("htm") : QStringLiteral("xml"));
    DomNode declaration, old;
    bool hadOld = false;
    // Must come before the write, so that the declaration is part of the saved file. It changes
    // `output` in place, which is this call's own document and never the source.
    tools.SetXmlDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-16"), QString(), output, declaration, hadOld,
                            old);
    QString reason;
    bool written = false;
    if (html) {
        // A character set named in the page could contradict the UTF-16 the file is written in.
        m_xhtml->RemoveCharsetMeta(output);
        written = m_xhtml->WriteHtmlFile(output, path, reason);
    } else {
        written = tools.SaveDocument(output, path);
        reason = tools.LastErrorDescription();
    }
    if (!written)
        return Fail(QStringLiteral("The output could not be written to %1: %2").arg(path, reason));

    // The low three bits choose the window, less one; 3 and up show nothing.
    const std::optional<BrowserWindowChoice> choice = BrowserWindowChoiceOf((mode & 7) + 1);
    ToolsWindowServices* window = m_tools.WindowServices();
    // The file is already written by now, and showing nothing is not a failure: the status is left
    // alone.
    if (!choice || !window)
        return QString();
    // The path becomes a file URL, which also escapes characters such as spaces and "#".
    // `destination` counts only for a named window.
    return window->OpenUrlInBrowser(QUrl::fromLocalFile(path).toString(), *choice, bringToFront == 1,
                                    *choice == BrowserWindowChoice::Named ? destination : QString());
}

// Marks the failure in both the controller and the XML tools, and returns the empty string so that
// callers can end with it in one statement. Without a reason the status shows the general error
// text and the tools keep the description they had.
QString XsltTransform::Fail(const QString& reason)
{
    Manager& m = m_tools.Controller();
    m.SetStatusOk(false);
    m.SetStatusMessage(reason.isEmpty() ? m.GetUiText(UiTextId::Error) : reason);
    XmlTools& tools = Tools();
    tools.SetLastSucceeded(false);
    if (!reason.isEmpty())
        tools.SetLastErrorDescription(reason);
    return QString();
}
