#include "platform/xml/Loader.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/ResourceFile.h"
#include "platform/xml/ExpansionBudget.h"
#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/LoadWatch.h"
#include "platform/xml/SaxBuilder.h"
#include "platform/xml/StartTagBudget.h"
#include "platform/xml/TreeConverter.h"
#include "platform/xml/XmlGlobal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>

#include <climits>
#include <new>
#include <unistd.h>

namespace qrx::xml {

using namespace detail;

namespace {

// --- encoding sniffing -------------------------------------------------------------------

enum class Sniffed { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Other };

Sniffed sniff(const QByteArray& b, int* bomLength)
{
    *bomLength = 0;
    const auto u = [&](int i) { return i < b.size() ? uchar(b.at(i)) : 0x100; };
    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        *bomLength = 3;
        return Sniffed::Utf8;
    }
    if (u(0) == 0xFF && u(1) == 0xFE && u(2) == 0 && u(3) == 0) {
        *bomLength = 4;
        return Sniffed::Utf32LE;
    }
    if (u(0) == 0 && u(1) == 0 && u(2) == 0xFE && u(3) == 0xFF) {
        *bomLength = 4;
        return Sniffed::Utf32BE;
    }
    if (u(0) == 0xFF && u(1) == 0xFE) {
        *bomLength = 2;
        return Sniffed::Utf16LE;
    }
    if (u(0) == 0xFE && u(1) == 0xFF) {
        *bomLength = 2;
        return Sniffed::Utf16BE;
    }
    if (u(0) == 0x3C && u(1) == 0 && u(2) == 0 && u(3) == 0)
        return Sniffed::Utf32LE;
    if (u(0) == 0 && u(1) == 0 && u(2) == 0 && u(3) == 0x3C)
        return Sniffed::Utf32BE;
    if (u(0) == 0x3C && u(1) == 0 && u(2) == 0x3F && u(3) == 0)
        return Sniffed::Utf16LE;
    if (u(0) == 0 && u(1) == 0x3C && u(2) == 0 && u(3) == 0x3F)
        return Sniffed::Utf16BE;
    return Sniffed::Other;
}

// The declared encoding of an ASCII-compatible document, or empty.
QByteArray declaredEncoding(const QByteArray& b, int offset)
{
    if (!b.mid(offset, 5).startsWith("<?xml"))
        return {};
    const qsizetype end = b.indexOf("?>", offset);
    if (end < 0)
        return {};
    const QByteArray decl = b.mid(offset, end - offset);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < decl.size()
           && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    return decl.mid(i + 1, close - i - 1);
}

QString decodeWithLibxml(const QByteArray& bytes, const QByteArray& encoding)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.constData());
    if (!handler)
        return {};
    xmlBufferPtr in = xmlBufferCreateStatic(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    xmlBufferPtr out = xmlBufferCreate();
    QString result;
    if (in && out && xmlCharEncInFunc(handler, out, in) >= 0)
        result = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(out)), xmlBufferLength(out));
    if (out)
        xmlBufferFree(out);
    if (in)
        xmlBufferFree(in);
    xmlCharEncCloseFunc(handler);
    return result;
}

// The data of the XML declaration at the start of decoded text, or null when none.
QString declarationData(const QString& text)
{
    int start = 0;
    if (text.startsWith(QChar(0xFEFF)))
        start = 1;
    if (text.mid(start, 5) != QLatin1String("<?xml") || text.size() <= start + 5
        || !names::isWhitespace(text.at(start + 5)))
        return QString();
    const qsizetype end = text.indexOf(QLatin1String("?>"), start + 5);
    if (end < 0)
        return QString();
    QString data = text.mid(start + 5, end - start - 5).trimmed();
    if (data.isNull())
        data = QLatin1String("");
    return data;
}

QString decodePrefix(const QByteArray& bytes, int maxBytes)
{
    return decodeXmlBytes(bytes.left(maxBytes));
}

// --- error mapping -----------------------------------------------------------------------

struct Failure
{
    HResult code = 0;
    const global::ErrorRecord* record = nullptr;
};

bool isUndefinedEntity(int code)
{
    return code == XML_ERR_UNDECLARED_ENTITY || code == XML_WAR_UNDECLARED_ENTITY;
}

Failure classify(const global::ErrorCollector& errors, bool externals, bool validate, bool libxmlFailed)
{
    for (const global::ErrorRecord& r : errors.records) {
        if (r.limit)
            return {hr::ParseErrorBase + r.code, &r};
    }
    // Failures libxml2 itself lets pass: undefined entities and unloadable external
    // resources (only a warning when the external subset was not read).
    for (const global::ErrorRecord& r : errors.records) {
        if (isUndefinedEntity(r.code))
            return {hr::UndefinedEntity, &r};
        if ((r.code == XML_IO_LOAD_ERROR || r.code == XML_IO_NETWORK_ATTEMPT) && (externals || validate))
            return {hr::ObjectNotFound, &r};
    }
    if (!libxmlFailed)
        return {};
    // The first real error explains the failure; non-fatal messages before it do not count
    // unless nothing else was reported.
    for (const global::ErrorRecord& r : errors.records) {
        if (r.level < XML_ERR_ERROR || r.code == XML_DTD_NO_DTD || r.code == XML_WAR_NS_URI)
            continue;
        if ((r.domain == XML_FROM_VALID || r.domain == XML_FROM_DTD) && !validate)
            continue;
        if (r.level == XML_ERR_FATAL || r.domain == XML_FROM_NAMESPACE || r.domain == XML_FROM_VALID
            || r.domain == XML_FROM_DTD)
            return {hr::ParseErrorBase + r.code, &r};
    }
    for (const global::ErrorRecord& r : errors.records) {
        if (r.level >= XML_ERR_ERROR && r.code != XML_DTD_NO_DTD)
            return {hr::ParseErrorBase + r.code, &r};
    }
    return {hr::ParseErrorBase, nullptr};
}

QString lineOf(const QString& text, int line, int* offset)
{
    int start = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0)
            return QString();
        start = int(nl) + 1;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    *offset = start;
    QString s = text.mid(start, end - start);
    if (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

void clearChildren(DocImpl* doc)
{
    while (doc->first)
        detachAndMaybeFree(doc->first);
    doc->attrDefaults.clear();
    touch(doc);
}

bool failOutOfMemory(DocImpl* doc, const QString& url);
bool failCancelled(DocImpl* doc, const QString& url);

// The position of a byte offset in UTF-8 text, for a refusal made before libxml2 parsed.
void placeAt(DomParseError& pe, const QByteArray& utf8, qint64 offset)
{
    const qsizetype lineStart = offset > 0 ? utf8.lastIndexOf('\n', offset - 1) + 1 : 0;
    pe.line = int(utf8.left(lineStart).count('\n')) + 1;
    qsizetype lineEnd = utf8.indexOf('\n', offset);
    if (lineEnd < 0)
        lineEnd = utf8.size();
    pe.linepos = int(QString::fromUtf8(utf8.constData() + lineStart, offset - lineStart).size()) + 1;
    pe.srcText = QString::fromUtf8(utf8.constData() + lineStart, lineEnd - lineStart);
    if (pe.srcText.endsWith(QLatin1Char('\r')))
        pe.srcText.chop(1);
    pe.filepos = int(QString::fromUtf8(utf8.constData(), lineStart).size()) + pe.linepos - 1;
}

void refuse(DocImpl* doc, HResult code, const QString& reason)
{
    clearChildren(doc);
    DomParseError& pe = *doc->parseError;
    pe.errorCode = code;
    pe.reason = reason;
}

// What xmlCtxtReadMemory does, except that the caller's copy of the input is let go once
// libxml2 has its own: a load holds the document's bytes once. (A static input buffer would
// spare the copy, but libxml2 2.9 misreads those as it shrinks its window.)
xmlDocPtr readReleasing(xmlParserCtxtPtr ctxt, QByteArray& bytes, const QByteArray& url, const char* encoding,
                        int options)
{
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        throw std::bad_alloc();
    bytes = QByteArray();
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        throw std::bad_alloc();
    }
    if (!url.isEmpty())
        input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url.constData())));
    inputPush(ctxt, input);
    xmlCtxtUseOptions(ctxt, options);
    // UTF-8 is what libxml2 reads without a converter; a converter would make it decode the
    // whole text ahead and refuse a text node past ten million bytes as "Huge input lookup".
    if (encoding && qstrcmp(encoding, "UTF-8") != 0) {
        if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding))
            xmlSwitchToEncoding(ctxt, handler);
    }
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    if (doc && !ctxt->wellFormed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    return doc;
}

// The DOCTYPE as written; it stands at the start, so a prefix is decoded rather than the
// whole document.
QString doctypeTextOf(const QByteArray& bytes, const QString* decodedText)
{
    if (decodedText)
        return scanDoctype(*decodedText);
    for (qsizetype prefix = 64 * 1024;; prefix *= 8) {
        if (prefix >= bytes.size())
            return scanDoctype(decodeXmlBytes(bytes));
        const QString head = decodeXmlBytes(bytes.left(prefix));
        const QString text = scanDoctype(head);
        // Done when found, or when the prefix holds markup past the prolog without one.
        if (!text.isEmpty() || !head.contains(QLatin1String("<!DOCTYPE")))
            return text;
    }
}

// `bytes` is let go as soon as libxml2 has its copy; `decodedText` is the text of loadXML,
// `url` the file of load, read again only to quote the line of an error.
// The file's own line ends, which a save writes after its top-level nodes: those of its first
// line, and none after the last node when it has none.
struct LineEnds
{
    bool crLf = false;
    bool final = false;
};

LineEnds readLineEnds(const QByteArray& bytes, const QString* decodedText)
{
    LineEnds ends;
    auto learn = [&ends](qsizetype unitCount, auto unitAt) {
        for (qsizetype i = 0; i < unitCount; ++i) {
            const char32_t c = unitAt(i);
            if (c == '\n' || c == '\r') {
                ends.crLf = c == '\r' && i + 1 < unitCount && unitAt(i + 1) == '\n';
                break;
            }
        }
        const char32_t last = unitCount > 0 ? unitAt(unitCount - 1) : 0;
        ends.final = last == '\n' || last == '\r';
    };
    if (decodedText) {
        learn(decodedText->size(), [&](qsizetype i) { return char32_t(decodedText->at(i).unicode()); });
        return ends;
    }
    int bom = 0;
    int width = 1;
    int low = 0; // the byte of a unit that holds an ASCII character
    switch (sniff(bytes, &bom)) {
    case Sniffed::Utf16LE:
        width = 2;
        break;
    case Sniffed::Utf16BE:
        width = 2;
        low = 1;
        break;
    case Sniffed::Utf32LE:
        width = 4;
        break;
    case Sniffed::Utf32BE:
        width = 4;
        low = 3;
        break;
    case Sniffed::Utf8:
    case Sniffed::Other:
        break;
    }
    const char* p = bytes.constData() + bom;
    const qsizetype units = (bytes.size() - bom) / width;
    learn(units, [&](qsizetype i) {
        const char* u = p + i * width;
        for (int k = 0; k < width; ++k) {
            if (k != low && u[k] != 0)
                return char32_t(0xFFFF); // not an ASCII character
        }
        return char32_t(static_cast<unsigned char>(u[low]));
    });
    return ends;
}

bool loadBytesUnguarded(DocImpl* doc, QByteArray bytes, const char* forcedEncoding, const QString& url,
                        const QString* decodedText)
{
    DomParseError& pe = *doc->parseError;
    if (bytes.size() > INT_MAX) {
        refuse(doc, hr::ParseErrorBase + XML_ERR_INTERNAL_ERROR,
               QStringLiteral("The document is larger than 2 GB, more than can be loaded."));
        return false;
    }

    const LineEnds lineEnds = readLineEnds(bytes, decodedText);
    const qint64 total = bytes.size();
    LoadWatch::check(LoadWatch::Stage::Checking, 0, total);

    // libxml2's own costs that grow faster than the input are refused before it starts.
    {
        int bom = 0;
        const Sniffed encoding = sniff(bytes, &bom);
        QByteArray transcoded;
        if (encoding != Sniffed::Utf8 && encoding != Sniffed::Other)
            transcoded = (decodedText ? *decodedText : decodeXmlBytes(bytes)).toUtf8();
        const QByteArray& screened = transcoded.isNull() ? bytes : transcoded;
        // A screen of a large file takes a while of its own: it reports and heeds a cancel.
        const auto screenedSoFar = [&](qint64 done) {
            LoadWatch::check(LoadWatch::Stage::Checking, done * total / std::max<qint64>(1, screened.size()), total);
        };
        if (const auto refusal = StartTagBudget::check(screened.constData(), screened.size(), screenedSoFar)) {
            refuse(doc, hr::ParseErrorBase + XML_ERR_INTERNAL_ERROR, refusal->reason);
            placeAt(pe, screened, refusal->offset);
            return false;
        }
    }

    int options = XML_PARSE_NONET | XML_PARSE_DTDATTR;
    if (doc->resolveExternals || doc->validateOnParse)
        options |= XML_PARSE_DTDLOAD;
    if (doc->validateOnParse)
        options |= XML_PARSE_DTDVALID;
    if (forcedEncoding)
        options |= XML_PARSE_IGNORE_ENC; // loadXML text is already decoded, whatever it declares

    // Everything the document held goes; nodes held elsewhere live on detached. The new
    // tree is built in its place as the parse goes.
    clearChildren(doc);
    global::ErrorCollector errors;
    // Declared in this order so that the context goes before the document, as libxml2 frees them.
    LibxmlOwned<xmlDoc, xmlFreeDoc> parsed;
    LibxmlOwned<xmlParserCtxt, xmlFreeParserCtxt> ctxt;
    Failure failure;
    try {
        // The declaration, which libxml2 does not keep.
        const QString head = decodedText ? decodedText->left(4096) : decodePrefix(bytes, 4096);
        const QString decl = declarationData(head);
        if (!decl.isNull()) {
            NodeImpl* pi = newNode(doc, DomNodeType::ProcessingInstruction,
                                   QualifiedName::intern(QStringLiteral("xml"), QString()), decl);
            linkBefore(doc, pi, nullptr);
        }
        // The DOCTYPE as written is read before the bytes go (it stands at the start).
        const QString doctypeText = doctypeTextOf(bytes, decodedText);
        ExpansionBudget budget(bytes.size());
        SaxBuilder builder(doc, &budget, !doc->preserveWhiteSpace, doc->validateOnParse);
        {
            global::CollectorScope scope(&errors);
            global::ExternalsScope externals(doc->resolveExternals || doc->validateOnParse);
            ctxt.reset(xmlNewParserCtxt());
            if (!ctxt)
                throw std::bad_alloc();
            builder.install(ctxt.get());
            parsed.reset(readReleasing(ctxt.get(), bytes, QFile::encodeName(url), forcedEncoding, options));
            builder.rethrowFailure();
            if (errors.outOfMemory)
                throw std::bad_alloc();
            // libxml2 checks namespace names for URI syntax on their escaped form (every "&"
            // as "&#38;"), so "?a=1&amp;b=2&amp;c=3" fails its check. A namespace name is any
            // string; only that check is discounted, real namespace errors still fail the load.
            bool nsFailed = !ctxt->nsWellFormed;
            if (nsFailed) {
                nsFailed = false;
                for (const global::ErrorRecord& r : errors.records) {
                    if (r.domain == XML_FROM_NAMESPACE && r.code != XML_WAR_NS_URI && r.level >= XML_ERR_ERROR)
                        nsFailed = true;
                }
            }
            const bool libxmlFailed =
                !parsed || !ctxt->wellFormed || nsFailed
                || (doc->validateOnParse && !ctxt->valid && parsed && (parsed->intSubset || parsed->extSubset));
            ctxt.reset();
            for (const global::ErrorRecord& r : errors.records) {
                if (r.code == XML_ERR_NO_MEMORY)
                    throw std::bad_alloc();
            }
            failure = classify(errors, doc->resolveExternals, doc->validateOnParse, libxmlFailed);
        }
        LoadWatch::check(LoadWatch::Stage::Parsing, total, total);
        if (failure.code == 0)
            builder.finish(parsed.get(), doctypeText);
        LoadWatch::check(LoadWatch::Stage::Parsing, total, total);
    } catch (const ExpansionBudget::Exceeded& r) {
        refuse(doc, r.code, r.reason);
        return false;
    }

    if (failure.code != 0) {
        clearChildren(doc);
        pe.errorCode = failure.code;
        if (failure.record) {
            pe.reason = failure.record->message;
            // libxml2's own words point at a parser option nobody here can set.
            if (failure.record->code == XML_ERR_INTERNAL_ERROR
                && pe.reason.startsWith(QLatin1String("Excessive depth")))
                pe.reason =
                    QStringLiteral("The document nests elements more than %1 levels deep, more than can be loaded.")
                        .arg(global::kMaxElementDepth);
            pe.line = failure.record->line;
            pe.linepos = failure.record->column;
        } else {
            pe.reason = QStringLiteral("The document could not be parsed.");
        }
        if (pe.line > 0) {
            QString text;
            if (decodedText) {
                text = *decodedText;
            } else {
                const ResourceFile::Read file = ResourceFile::read(url, INT_MAX);
                if (file.ok())
                    text = decodeXmlBytes(file.bytes);
            }
            int offset = 0;
            pe.srcText = lineOf(text, pe.line, &offset);
            pe.filepos = offset + std::max(0, pe.linepos - 1);
        }
        return false;
    }
    doc->url = url;
    doc->crLfLineEnds = lineEnds.crLf;
    doc->finalLineEnd = lineEnds.final;
    touch(doc);
    return true;
}

bool loadBytes(DomDocument& document, QByteArray bytes, const char* forcedEncoding, const QString& url,
               const QString* decodedText)
{
    global::ensureInitialized();
    auto* doc = static_cast<DocImpl*>(document.impl());
    DomParseError& pe = *doc->parseError;
    pe = DomParseError();
    pe.url = url;
    try {
        return loadBytesUnguarded(doc, std::move(bytes), forcedEncoding, url, decodedText);
    } catch (const std::bad_alloc&) {
        // Whatever was built goes; the load is refused as a whole.
        return failOutOfMemory(doc, url);
    } catch (const LoadWatch::Cancelled&) {
        return failCancelled(doc, url);
    }
}

} // namespace

QString decodeXmlBytes(const QByteArray& bytes)
{
    int bom = 0;
    switch (sniff(bytes, &bom)) {
    case Sniffed::Utf8:
        return QString::fromUtf8(bytes.constData() + bom, bytes.size() - bom);
    case Sniffed::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(bom));
    case Sniffed::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(bom));
    case Sniffed::Utf32LE:
        return QStringDecoder(QStringDecoder::Utf32LE).decode(bytes.mid(bom));
    case Sniffed::Utf32BE:
        return QStringDecoder(QStringDecoder::Utf32BE).decode(bytes.mid(bom));
    case Sniffed::Other:
        break;
    }
    const QByteArray enc = declaredEncoding(bytes, 0).toUpper();
    if (enc.isEmpty() || enc == "UTF-8" || enc == "UTF8")
        return QString::fromUtf8(bytes);
    if (enc == "ISO-8859-1" || enc == "LATIN1" || enc == "US-ASCII" || enc == "ASCII")
        return QString::fromLatin1(bytes);
    QString viaLibxml = decodeWithLibxml(bytes, enc);
    if (!viaLibxml.isEmpty())
        return viaLibxml;
    return QString::fromUtf8(bytes);
}

QString scanDoctype(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text.at(i) == QChar(0xFEFF))
        ++i;
    // Skip the prolog: declaration, white space, comments and PIs.
    while (i < n) {
        if (names::isWhitespace(text.at(i))) {
            ++i;
        } else if (text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype e = text.indexOf(QLatin1String("-->"), i + 4);
            if (e < 0)
                return {};
            i = e + 3;
        } else if (text.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype e = text.indexOf(QLatin1String("?>"), i + 2);
            if (e < 0)
                return {};
            i = e + 2;
        } else {
            break;
        }
    }
    if (text.mid(i, 9) != QLatin1String("<!DOCTYPE"))
        return {};
    const qsizetype start = i;
    i += 9;
    bool inSubset = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype e = text.indexOf(c, i + 1);
            if (e < 0)
                return {};
            i = e + 1;
        } else if (inSubset && text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype e = text.indexOf(QLatin1String("-->"), i + 4);
            if (e < 0)
                return {};
            i = e + 3;
        } else if (inSubset && text.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype e = text.indexOf(QLatin1String("?>"), i + 2);
            if (e < 0)
                return {};
            i = e + 2;
        } else if (c == QLatin1Char('[')) {
            inSubset = true;
            ++i;
        } else if (c == QLatin1Char(']')) {
            inSubset = false;
            ++i;
        } else if (c == QLatin1Char('>') && !inSubset) {
            return text.mid(start, i + 1 - start);
        } else {
            ++i;
        }
    }
    return {};
}

namespace {

// The file's bytes; a watched load reads them in pieces, reporting each and heeding a cancel.
QByteArray readWatched(QFile& file)
{
    LoadWatch* watch = LoadWatch::current();
    if (!watch)
        return file.readAll();
    constexpr qint64 kPiece = 16 * 1024 * 1024;
    const qint64 size = file.size();
    watch->report(LoadWatch::Stage::Reading, 0, size);
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 at = 0;
    while (at < size) {
        const qint64 n = file.read(bytes.data() + at, std::min(kPiece, size - at));
        if (n <= 0)
            break;
        at += n;
        watch->report(LoadWatch::Stage::Reading, at, size);
    }
    bytes.truncate(at);
    // A file that grew since its size was taken is read to its end, as readAll would.
    if (const QByteArray rest = file.readAll(); !rest.isEmpty())
        bytes += rest;
    return bytes;
}

bool failOpen(DocImpl* doc, const QString& url, HResult code, const QString& reason)
{
    DomParseError& pe = *doc->parseError;
    pe = DomParseError();
    pe.url = url;
    clearChildren(doc);
    pe.errorCode = code;
    pe.reason = reason;
    return false;
}

bool failOutOfMemory(DocImpl* doc, const QString& url)
{
    return failOpen(doc, url, hr::E_OUTOFMEMORY, QStringLiteral("There is not enough memory to load the document."));
}

bool failCancelled(DocImpl* doc, const QString& url)
{
    return failOpen(doc, url, hr::E_ABORT, QStringLiteral("The load was cancelled."));
}

} // namespace

bool loadFile(DomDocument& document, const QString& pathOrFileUrl)
{
    auto* doc = static_cast<DocImpl*>(document.impl());
    if (!doc)
        return false;
    try {
        bool refused = false;
        const QString path = global::localPathForUrl(pathOrFileUrl, &refused);
        if (refused)
            return failOpen(doc, pathOrFileUrl, hr::ObjectNotFound, QStringLiteral("Only local files can be loaded."));
        // Opened once, without waiting on a pipe; a document is held whole, up to 2 GB.
        const ResourceFile::Opened opened = ResourceFile::open(path, INT_MAX);
        switch (opened.refusal) {
        case ResourceFile::Refusal::None:
            break;
        case ResourceFile::Refusal::Missing:
            return failOpen(doc, pathOrFileUrl, hr::ObjectNotFound,
                            QStringLiteral("The system cannot locate the object specified."));
        case ResourceFile::Refusal::TooLarge:
            return failOpen(doc, pathOrFileUrl, hr::AccessDenied,
                            QStringLiteral("The document is larger than 2 GB, more than can be loaded."));
        case ResourceFile::Refusal::NotRegular:
        case ResourceFile::Refusal::Unreadable:
            return failOpen(doc, pathOrFileUrl, hr::AccessDenied, opened.reason);
        }
        QFile file;
        if (!ResourceFile::adopt(file, opened.fd, QIODevice::ReadOnly)) {
            return failOpen(doc, pathOrFileUrl, hr::AccessDenied, QStringLiteral("Access is denied."));
        }
        return loadBytes(document, readWatched(file), nullptr, path, nullptr);
    } catch (const std::bad_alloc&) {
        return failOutOfMemory(doc, pathOrFileUrl);
    } catch (const LoadWatch::Cancelled&) {
        return failCancelled(doc, pathOrFileUrl);
    }
}

bool cancelLoad(DomDocument& document, const QString& url)
{
    auto* doc = static_cast<DocImpl*>(document.impl());
    return doc ? failCancelled(doc, url) : false;
}

bool loadText(DomDocument& document, const QString& text)
{
    auto* doc = static_cast<DocImpl*>(document.impl());
    if (!doc)
        return false;
    try {
        QString body = text;
        if (body.startsWith(QChar(0xFEFF)))
            body.remove(0, 1);
        return loadBytes(document, body.toUtf8(), "UTF-8", QString(), &body);
    } catch (const std::bad_alloc&) {
        return failOutOfMemory(doc, QString());
    }
}

void appendConverted(NodeImpl* parent, xmlDocPtr src, bool dropWhitespace)
{
    TreeConverter conv(parent->doc, dropWhitespace);
    for (xmlNodePtr x = src->children; x; x = x->next) {
        if (x->type == XML_DTD_NODE)
            continue;
        if (x->type == XML_TEXT_NODE && names::isWhitespaceOnly(fromXml(x->content)))
            continue;
        conv.children(parent, x, false, false, true);
    }
}

} // namespace qrx::xml
