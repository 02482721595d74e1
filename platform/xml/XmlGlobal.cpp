#include "platform/xml/XmlGlobal.h"

#include "platform/xml/StartTagBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <malloc.h>

namespace qrx::xml::global {

namespace {

// Per thread: a document may load off the UI thread while the UI thread works on others.
thread_local ErrorCollector* g_current = nullptr;
thread_local bool g_externalsAllowed = true;
xsltSecurityPrefsPtr g_secPrefs = nullptr;
xmlExternalEntityLoader g_defaultLoader = nullptr;

// The handlers below are called from libxml2's C frames, which no exception may cross.
void structuredError(void*, xmlErrorPtr error)
{
    if (!g_current || !error)
        return;
    try {
        ErrorRecord r;
        r.domain = error->domain;
        r.code = error->code;
        r.level = error->level;
        r.line = error->line;
        r.column = error->int2;
        r.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        r.file = QString::fromUtf8(error->file ? error->file : "");
        g_current->records.push_back(std::move(r));
    } catch (...) {
        g_current->outOfMemory = true;
    }
}

void genericError(void*, const char*, ...)
{
    // Everything arrives through the structured handler; keep stderr quiet.
}

void xsltGenericError(void*, const char* msg, ...)
{
    if (!g_current || !msg)
        return;
    char buf[2048];
    va_list args;
    va_start(args, msg);
    vsnprintf(buf, sizeof buf, msg, args);
    va_end(args);
    try {
        // libxslt sends messages in pieces; append to a running XSLT record.
        if (!g_current->records.empty() && g_current->records.back().domain == XML_FROM_XSLT
            && !g_current->records.back().message.endsWith(QLatin1Char('\n'))) {
            g_current->records.back().message += QString::fromUtf8(buf);
            return;
        }
        ErrorRecord r;
        r.domain = XML_FROM_XSLT;
        r.level = XML_ERR_ERROR;
        r.message = QString::fromUtf8(buf);
        g_current->records.push_back(std::move(r));
    } catch (...) {
        g_current->outOfMemory = true;
    }
}

void record(xmlParserCtxtPtr ctxt, int code, int level, const QString& message, const char* url, bool limit)
{
    ErrorRecord r;
    r.domain = limit ? XML_FROM_PARSER : XML_FROM_IO;
    r.code = code;
    r.level = level;
    if (ctxt && ctxt->input) {
        r.line = ctxt->input->line;
        r.column = ctxt->input->col;
    }
    r.message = message;
    r.file = QString::fromUtf8(url);
    r.limit = limit;
    g_current->records.push_back(std::move(r));
}

xmlParserInputPtr loadEntity(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    bool refused = false;
    const QString path = localPathForUrl(QString::fromUtf8(url), &refused);
    if (refused) {
        if (g_current) {
            g_current->refusedUrls.push_back(QString::fromUtf8(url));
            record(ctxt, XML_IO_LOAD_ERROR, XML_ERR_WARNING,
                   QStringLiteral("Refused to load external resource \"%1\": only local files are read.")
                       .arg(QString::fromUtf8(url)),
                   url, false);
        }
        return nullptr;
    }
    if (!QFileInfo::exists(path) && g_current)
        g_current->missingUrls.push_back(QString::fromUtf8(url));
    // An external DTD or entity gets the same screen as the document that names it.
    QFile file(path);
    if (g_current && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (const auto refusal = detail::StartTagBudget::check(bytes.constData(), bytes.size())) {
            record(ctxt, XML_ERR_INTERNAL_ERROR, XML_ERR_FATAL,
                   QStringLiteral("%1 (in \"%2\")").arg(refusal->reason, QString::fromUtf8(url)), url, true);
            return nullptr;
        }
    }
    const QByteArray local = QFile::encodeName(path);
    return g_defaultLoader(local.constData(), id, ctxt);
}

xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (!url || !g_externalsAllowed)
        return nullptr;
    try {
        return loadEntity(url, id, ctxt);
    } catch (...) {
        if (g_current)
            g_current->outOfMemory = true;
        if (ctxt)
            xmlStopParser(ctxt);
        return nullptr;
    }
}

} // namespace

CollectorScope::CollectorScope(ErrorCollector* collector)
    : m_previous(g_current)
{
    g_current = collector;
}

CollectorScope::~CollectorScope()
{
    g_current = m_previous;
}

ErrorCollector* currentCollector()
{
    return g_current;
}

ExternalsScope::ExternalsScope(bool allowed)
    : m_previous(g_externalsAllowed)
{
    g_externalsAllowed = allowed;
}

ExternalsScope::~ExternalsScope()
{
    g_externalsAllowed = m_previous;
}

QString localPathForUrl(const QString& url, bool* refused)
{
    *refused = false;
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    // A scheme is letters before the colon; "C:" style drive letters do not occur here.
    if (colon > 1) {
        const QString scheme = url.left(colon).toLower();
        bool isScheme = true;
        for (QChar c : scheme) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))) {
                isScheme = false;
                break;
            }
        }
        if (isScheme) {
            if (scheme == QLatin1String("file")) {
                const QUrl u(url);
                if (!u.host().isEmpty() && u.host() != QLatin1String("localhost")) {
                    *refused = true;
                    return {};
                }
                return u.toLocalFile();
            }
            *refused = true;
            return {};
        }
    }
    return url;
}

void* xsltSecurityPrefs()
{
    return g_secPrefs;
}

void ensureInitialized()
{
    // The process-wide part runs once, on the UI thread (a worker's load starts from there);
    // libxml2 keeps the error handlers per thread, so each thread installs its own.
    static bool done = false;
    thread_local bool threadDone = false;
    if (!threadDone && done) {
        xmlSetStructuredErrorFunc(nullptr, structuredError);
        xmlSetGenericErrorFunc(nullptr, genericError);
    }
    threadDone = true;
    if (done)
        return;
    done = true;
    // Keep freed memory for the next large tree instead of returning it at once. Setting
    // these fixes the threshold above which blocks are mapped on their own; left at 128 KB,
    // every large string (a 10 MB document's `xml`) would grow through fresh mappings, page
    // fault by page fault, several times slower than in the heap.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    xmlInitParser();
    // libxml2 refuses documents nested deeper than 256 levels unless told XML_PARSE_HUGE, which
    // would also lift its limits on text and name sizes and its entity checks. Depth costs
    // memory in proportion to the input and nothing here walks a tree by recursion, so only
    // the depth limit is raised.
    xmlParserMaxDepth = kMaxElementDepth - 1; // it counts the levels above the one that opens
    xsltInit();
    xmlSetStructuredErrorFunc(nullptr, structuredError);
    xmlSetGenericErrorFunc(nullptr, genericError);
    xmlThrDefSetStructuredErrorFunc(nullptr, structuredError);
    xmlThrDefSetGenericErrorFunc(nullptr, genericError);
    xsltSetGenericErrorFunc(nullptr, xsltGenericError);
    xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(entityLoader);

    g_secPrefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetDefaultSecurityPrefs(g_secPrefs);
}

} // namespace qrx::xml::global
