/*
 * Creates, loads, parses and saves DOM documents with one common set of parser options. Text that
 * is to become markup is checked or quoted first, since the parser sees only the finished string
 * and cannot tell a value from the syntax around it. A document with a DOCTYPE is written to a
 * scratch file and loaded back, and a fragment is parsed inside a wrapper element whose children
 * are then taken over. Loading can try again with external resolution on or with a repair of the
 * DOCTYPE, as the retry mode allows. Refusals found here are kept as the last error.
 */
#include "document/XmlTools.h"

#include "core/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace qrx::xml;

namespace {

const QString kSelectionLanguage = QStringLiteral("SelectionLanguage");
const QString kXhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

bool IsPubidChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x20 || u == 0x0D || u == 0x0A)
        return true;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // The bound comes first because char() keeps only the low byte: U+0127 would turn into 0x27,
    // the apostrophe, and pass.
    return u < 128 && QByteArrayView("-'()+,./:=?;!*#@$_%").contains(char(u));
}

// Quotes a DOCTYPE literal with whichever quote it does not hold; "" when it
// holds both, which no literal can carry.
QString QuoteLiteral(const QString& text)
{
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    // Unmistakable as a refusal, because an empty text comes back as a pair of quotes and not as
    // an empty string.
    return QString();
}

bool AllChars(const QString& text, bool (*test)(int))
{
    // An empty text passes, so a caller that needs at least one character has to test for that
    // itself.
    for (QChar c : text) {
        if (!test(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

XmlTools::XmlTools()
{
    m_scratch = CreateDomDocument(false, false, false);
}

XmlTools::~XmlTools() = default;

void XmlTools::ClearLastError()
{
    // The error number keeps its last value, so on its own it does not say whether the last call
    // succeeded.
    m_succeeded = true;
    m_description.clear();
}

void XmlTools::CaptureError(HResult number, const QString& description)
{
    m_succeeded = false;
    m_errorNumber = number;
    m_description = description;
}

DomDocument XmlTools::CreateDomDocument(bool resolveExternals, bool validateOnParse, bool preserveWhiteSpace)
{
    DomDocument dom = DomDocument::create();
    SetParserOptions(dom, resolveExternals, validateOnParse, preserveWhiteSpace);
    return dom;
}

void XmlTools::SetParserOptions(DomDocument& dom, bool resolveExternals, bool validateOnParse, bool preserveWhiteSpace)
{
    // Loads have to be synchronous: the callers use the result and the parse error as soon as load
    // returns.
    dom.setAsync(false);
    dom.setResolveExternals(resolveExternals);
    dom.setValidateOnParse(validateOnParse);
    dom.setPreserveWhiteSpace(preserveWhiteSpace);
    dom.setProperty(kSelectionLanguage, QStringLiteral("XPath"));
}

void XmlTools::SetSelectionLanguage(DomDocument& dom, int propertyKind, int language)
{
    // Only kind 1 with language 1 or 2 changes the property; other numbers leave the language as
    // it was.
    if (propertyKind != 1 || dom.isNull())
        return;
    if (language == 1)
        dom.setProperty(kSelectionLanguage, QStringLiteral("XPath"));
    else if (language == 2)
        dom.setProperty(kSelectionLanguage, QStringLiteral("XSLPattern"));
}

DomDocument XmlTools::CreateDocumentWithDeclaration(const QString& version, const QString& encoding,
                                                    const QString& standalone)
{
    DomDocument dom = CreateDomDocument(false, false, false);
    DomNode newDecl, oldDecl;
    bool hadOld = false;
    // The document is new, so what the call reports about an earlier declaration is not used.
    SetXmlDeclaration(version, encoding, standalone, dom, newDecl, hadOld, oldDecl);
    return dom;
}

DomDocument XmlTools::CreateDocumentWithDoctype(const QString& version, const QString& encoding,
                                                const QString& standalone, const QString& rootName, bool publicForm,
                                                const QString& publicId, const QString& systemId,
                                                const QString& namespaceUri)
{
    // Every piece goes into markup unescaped, so each must be one that cannot
    // change the shape of the text around it.
    const QString systemLiteral = QuoteLiteral(systemId);
    // Needs no test for empty in the public form: the character check below lets no double quote
    // through, so an identifier with an apostrophe still fits between double quotes.
    const QString publicLiteral = QuoteLiteral(publicId);
    QString refusal;
    // The first test that fails gives the message, and no text is put together until all have
    // passed. The root name is used twice, in the DOCTYPE and as the element.
    if (!IsQName(rootName))
        refusal = QStringLiteral("The root name is not a valid XML name.");
    else if (systemLiteral.isEmpty())
        refusal = QStringLiteral("The system identifier holds both quote characters.");
    else if (publicForm && !std::all_of(publicId.begin(), publicId.end(), IsPubidChar))
        refusal = QStringLiteral("The public identifier holds a character that is not allowed there.");
    else if (!AllChars(version, IsVersionNumChar))
        refusal = QStringLiteral("The version is not a valid version number.");
    else if (!encoding.isEmpty() && (!IsAsciiLetter(encoding.at(0).unicode()) || !AllChars(encoding, IsEncNameChar)))
        refusal = QStringLiteral("The encoding is not a valid encoding name.");
    else if (!standalone.isEmpty() && standalone != QLatin1String("yes") && standalone != QLatin1String("no"))
        refusal = QStringLiteral("The standalone value must be \"yes\" or \"no\".");
    if (!refusal.isEmpty()) {
        CaptureError(ErrorInvalidArg, refusal);
        return DomDocument();
    }

    // A namespace given by the caller wins. Otherwise the three XHTML 1.0 identifiers imply the
    // XHTML namespace, so that the root element belongs to the vocabulary its DOCTYPE names.
    QString ns = namespaceUri;
    if (ns.isEmpty()
        && (publicId == QLatin1String("-//W3C//DTD XHTML 1.0 Frameset//EN")
            || publicId == QLatin1String("-//W3C//DTD XHTML 1.0 Strict//EN")
            || publicId == QLatin1String("-//W3C//DTD XHTML 1.0 Transitional//EN")))
        ns = kXhtmlNamespace;
    // Kept apart from rootName, because the namespace goes on the element only; the DOCTYPE takes
    // the bare name.
    QString rootStart = rootName;
    if (!ns.isEmpty())
        rootStart += QStringLiteral(" xmlns=\"") + EscapeText(ns, true, false, true, false, 0) + QLatin1Char('"');

    QString text = XmlDeclarationText(version, encoding, standalone) + QStringLiteral("<!DOCTYPE ") + rootName;
    if (publicForm)
        text += QStringLiteral(" PUBLIC ") + publicLiteral + QLatin1Char(' ');
    else
        text += QStringLiteral(" SYSTEM ");
    text += systemLiteral + QStringLiteral("><") + rootStart + QStringLiteral("/>");

    // The file is written in the encoding its declaration names (UTF-8 when it
    // names none), so that the parser reads back exactly this text.
    QByteArray bytes;
    const QString upper = encoding.toUpper();
    // The name UTF-16 does not say which byte order is used, so the little-endian bytes are
    // preceded by a byte order mark for the parser to go by.
    if (upper == QLatin1String("UTF-16")) {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        bytes = enc.encode(text);
    } else {
        const QByteArray name = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding.toLatin1();
        QStringEncoder enc(name.constData(), QStringConverter::Flag::Stateless);
        // Which names are known depends on the converters Qt has at hand, so a well-formed name
        // can still be refused here.
        if (!enc.isValid()) {
            CaptureError(ErrorFail, QStringLiteral("The encoding \"%1\" is not supported.").arg(encoding));
            return DomDocument();
        }
        bytes = enc.encode(text);
        // Some encoders put a substitute in silently: read the bytes back.
        QStringDecoder dec(name.constData(), QStringConverter::Flag::Stateless);
        // A euro sign with ISO-8859-1, for example, is caught either by the encoder's error flag
        // or because the text read back differs. The order counts: decoding happens on the
        // conversion to QString, so the decoder's own error flag means something only after it.
        if (enc.hasError() || !dec.isValid() || QString(dec.decode(bytes)) != text || dec.hasError()) {
            CaptureError(ErrorFail, QStringLiteral("The document type declaration cannot be written "
                                                   "in the encoding \"%1\".")
                                        .arg(encoding));
            return DomDocument();
        }
    }

    // Neither resolves externals nor validates, so the document can be made without the DTD being
    // present.
    DomDocument dom = CreateDomDocument(false, false, false);
    const QString folder = ScratchFolder();
    QTemporaryFile file(folder + QStringLiteral("/doctypeXXXXXX.xml"));
    // Removal is done by hand below, so that a file that cannot be deleted is reported and not
    // passed over silently.
    file.setAutoRemove(false);
    if (folder.isEmpty() || !file.open()) {
        CaptureError(ErrorFail, QStringLiteral("The temporary file cannot be created: %1").arg(file.errorString()));
        return DomDocument();
    }
    const QString path = file.fileName();
    // The size comparison catches a short write, and the flush brings out errors such as a full
    // disk now, before the parser reads a truncated file.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        CaptureError(ErrorFail, QStringLiteral("The temporary file cannot be written: %1").arg(file.errorString()));
        return DomDocument();
    }
    // Only noted for now: the file has to be deleted whether or not it parsed. A file that cannot
    // be deleted makes the whole call fail, even when the document loaded.
    const bool loaded = dom.load(path);
    QFile removal(path);
    if (!removal.remove()) {
        CaptureError(ErrorFail, QStringLiteral("The temporary file cannot be deleted: %1").arg(removal.errorString()));
        return DomDocument();
    }
    return loaded ? dom : DomDocument();
}

bool XmlTools::LoadOnce(const QString& path, DomDocument& dom, const OffThread& offThread)
{
    // The lambda holds path and dom by reference and its result is returned at once, so offThread
    // must not return before the load has ended.
    return offThread ? offThread([&] { return dom.load(path); }) : dom.load(path);
}

bool XmlTools::LoadDocument(const QString& path, DomDocument& dom, bool resolveExternals, bool validateOnParse,
                            bool preserveWhiteSpace, int retryMode, const OffThread& offThread)
{
    SetParserOptions(dom, resolveExternals, validateOnParse, preserveWhiteSpace);
    if (LoadOnce(path, dom, offThread))
        return true;

    // Read before any further load, which would replace it with its own outcome.
    const HResult code = dom.parseError().errorCode;
    bool reload = false;
    bool repair = false;
    // An undefined entity is often one declared in an external DTD that was not read, so loading
    // again with resolution on can supply it. Modes 1 and 2 do that only when resolution was off,
    // since otherwise the same load would just be repeated; mode 3 does it in either case. Mode 2
    // also repairs the DOCTYPE when resolution was on and something external was not found.
    switch (retryMode) {
    case 1:
        reload = code == ErrorUndefinedEntity && !resolveExternals;
        break;
    case 2:
        reload = code == ErrorUndefinedEntity && !resolveExternals;
        repair = code == ErrorObjectNotFound && resolveExternals;
        break;
    case 3:
        reload = code == ErrorUndefinedEntity;
        break;
    default:
        break;
    }

    if (reload) {
        // Resolution stays inside the DOM layer's rules: local files only.
        dom.setResolveExternals(true);
        bool loaded = LoadOnce(path, dom, offThread);
        // With resolution now on, the missing DTD itself can become the error, so mode 2 reaches
        // the repair by this way too. The code tested is that of the second load, not the one read
        // above.
        if (!loaded && retryMode == 2 && dom.parseError().errorCode == ErrorObjectNotFound)
            loaded = LoadWithDoctypeRepair(path, dom, offThread);
        // Resolution was turned on for the retry alone; the document goes back with it off,
        // whether or not the retry succeeded.
        dom.setResolveExternals(false);
        return loaded;
    }
    if (repair)
        return LoadWithDoctypeRepair(path, dom, offThread);
    return false;
}

bool XmlTools::ParseFragment(const QString& markup, DomNode& fragment, bool preserveWhiteSpace)
{
    DomDocument dom = CreateDomDocument(false, false, preserveWhiteSpace);
    // The wrapper gives the text the single root a document must have, so plain text, several
    // elements side by side or nothing at all can be parsed.
    return TakeFragment(dom, dom.loadXML(QStringLiteral("<a>") + markup + QStringLiteral("</a>")), fragment);
}

bool XmlTools::TakeFragment(DomDocument& dom, bool loaded, DomNode& fragment)
{
    if (!loaded) {
        m_succeeded = false;
        // The reason has to be taken from this document now, because it is local to the caller and
        // ends with it.
        m_description = dom.parseError().reason;
        return false;
    }
    // Filled first and handed over last, so the caller's fragment changes only on success. The
    // wrapper element stays behind; just its children go over.
    DomNode result = CreateDocumentFragment();
    AppendChildren(dom.documentElement(), result, false);
    fragment = result;
    return true;
}

bool XmlTools::ParseFragment(const QString& markup, DomNode& fragment, bool preserveWhiteSpace,
                             const DomDocument& context, const QString& contextPath, bool resolveExternals)
{
    const qrx::xml::DomDocumentType doctype = context.isNull() ? qrx::xml::DomDocumentType() : context.doctype();
    const QString declaration = doctype.isNull() ? QString() : FragmentDoctype(doctype, contextPath);
    // Empty without a context, without a DOCTYPE, or when the DOCTYPE cannot be written out again.
    // The markup is then parsed on its own, and entities beyond the predefined ones are unknown.
    if (declaration.isEmpty())
        return ParseFragment(markup, fragment, preserveWhiteSpace);
    // A name no DTD is likely to declare: attributes it defaults for the wrapper (a namespace
    // above all) would reach the fragment's own elements.
    const QString wrapped = declaration + QStringLiteral("<qrx.fragment>") + markup + QStringLiteral("</qrx.fragment>");
    // Validation stays off: the wrapper is not the root element the DOCTYPE names, and a
    // validating parse would refuse it for that.
    DomDocument dom = CreateDomDocument(resolveExternals, false, preserveWhiteSpace);
    bool loaded = dom.loadXML(wrapped);
    // The entity may be declared in the external part of the DTD, so one retry reads that too.
    // When resolution was on already, a second parse could bring nothing new.
    if (!loaded && !resolveExternals && dom.parseError().errorCode == ErrorUndefinedEntity) {
        // Resolution stays inside the DOM layer's rules: local files only.
        dom.setResolveExternals(true);
        loaded = dom.loadXML(wrapped);
    }
    return TakeFragment(dom, loaded, fragment);
}

QString XmlTools::FragmentDoctype(const qrx::xml::DomDocumentType& doctype, const QString& contextPath)
{
    const QString name = doctype.name();
    if (name.isEmpty())
        return QString();
    QString systemId = doctype.systemId();
    // The wrapper is parsed from text, with no file to resolve a relative name against; as a
    // URL, a name holding what a URL may not ("[", a blank) reaches the file all the same.
    if (!systemId.isEmpty() && !contextPath.isEmpty() && QUrl(systemId).isRelative()) {
        // A path such as /dtd/a.dtd has no scheme and so counts as a relative URL, yet must not be
        // joined to the folder. A truly relative name is: for /home/docs/a.xml, "../dtd/my
        // doc.dtd" becomes /home/docs/../dtd/my doc.dtd, and the encoding below turns the blank
        // into %20 while keeping the slashes.
        const QString file =
            QDir::isAbsolutePath(systemId) ? systemId : QDir(QFileInfo(contextPath).absolutePath()).filePath(systemId);
        systemId = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"));
    }
    QString text = QStringLiteral("<!DOCTYPE ") + name;
    const QString publicId = doctype.publicId();
    if (!publicId.isEmpty()) {
        const QString quotedPublic = QuoteLiteral(publicId);
        // XML wants a system literal after a public one, so an empty system identifier is still
        // written, as a pair of quotes.
        const QString quotedSystem = QuoteLiteral(systemId);
        if (quotedPublic.isEmpty() || quotedSystem.isEmpty())
            return QString();
        text += QStringLiteral(" PUBLIC ") + quotedPublic + QLatin1Char(' ') + quotedSystem;
    } else if (!systemId.isEmpty()) {
        const QString quotedSystem = QuoteLiteral(systemId);
        if (quotedSystem.isEmpty())
            return QString();
        text += QStringLiteral(" SYSTEM ") + quotedSystem;
    }
    // Carries over the entities the document declares itself, which no external file would supply.
    const QString subset = InternalSubsetOf(doctype.xml());
    if (!subset.isEmpty())
        text += QStringLiteral(" [") + subset + QLatin1Char(']');
    return text + QStringLiteral(">\n");
}

QString XmlTools::InternalSubsetOf(const QString& doctypeText)
{
    // The subset opens at the first "[" outside the literals of the external identifier and
    // closes at the last "]": only white space and ">" follow it.
    QChar quote;
    qsizetype open = -1;
    for (qsizetype i = 0; i < doctypeText.size(); ++i) {
        const QChar c = doctypeText.at(i);
        if (!quote.isNull()) {
            // Only the mark that opened the literal closes it; an apostrophe between double quotes
            // is content. In an identifier "x[1].dtd" the bracket is therefore passed over, and
            // the next one outside quotes opens the subset.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            open = i;
            break;
        } else if (c == QLatin1Char('>')) {
            // The declaration ends before any bracket, so it has no internal subset.
            break;
        }
    }
    const qsizetype close = doctypeText.lastIndexOf(QLatin1Char(']'));
    // A closing bracket can also come from a literal when there is no subset, so it counts only
    // after an opening one that was found.
    if (open < 0 || close <= open)
        return QString();
    // With the brackets at 10 and 25 this takes the 14 characters from 11 to 24. An empty pair
    // gives an empty string, the same as no subset.
    return doctypeText.mid(open + 1, close - open - 1);
}

bool XmlTools::SaveDocument(DomDocument& dom, const QString& path)
{
    if (!Capture([&] { dom.save(path); }))
        return false;
    // Done after the save, so that an error left by an earlier call is not taken for one of this
    // save.
    ClearLastError();
    return true;
}

void XmlTools::ResetScratchDocument()
{
    m_scratch.loadXML(QStringLiteral("<a/>"));
}

QString XmlTools::ScratchFolder()
{
    // Asked afresh on each call, so a provider set later applies from the next file on. Callers
    // treat an empty path as having no folder to write to.
    return m_tempFolderProvider ? m_tempFolderProvider() : ::TempFolder::Path();
}

void XmlTools::SetTempFolderProvider(TempFolderProvider provider)
{
    m_tempFolderProvider = std::move(provider);
}

QString XmlTools::CreateTempFile()
{
    const QString folder = ScratchFolder();
    if (folder.isEmpty())
        return QString();
    QTemporaryFile file(folder + QStringLiteral("/qrxXXXXXX"));
    // The empty file stays on disk, which keeps its name taken after the return; removing it is up
    // to the caller.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QString path = file.fileName();
    file.close();
    return path;
}
