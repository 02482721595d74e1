#include "platform/xml/XmlGlobal.h"

#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/ResourceFile.h"
#include "platform/xml/StartTagBudget.h"
#include "platform/xml/SystemCatalog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cerrno>
#include <climits>
#include <malloc.h>
#include <new>
#include <unistd.h>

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
    // Work whose allocations are refused reports each refused block: one record says it.
    if (error->code == XML_ERR_NO_MEMORY && !g_current->records.empty()
        && g_current->records.back().code == XML_ERR_NO_MEMORY)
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

// Whether the path names nothing at all (so that a local copy may stand in for it).
bool missing(const QString& path)
{
    return path.isEmpty() || !QFileInfo::exists(path);
}

// Where a DTD or entity that cannot be reached as named is read from instead: the program's own
// copy for its public identifier, else what the system's catalog maps it to. `tried` says, for a
// refusal, what was looked at.
QString localCopy(const QString& publicId, const QString& name, QString* tried)
{
    QStringList looked;
    if (!publicId.isEmpty()) {
        const QString own = SystemCatalog::ownCopy(publicId);
        bool refused = false;
        const QString path = own.isEmpty() ? QString() : localPathForUrl(own, &refused);
        if (!refused && !missing(path))
            return path;
        if (own.isEmpty())
            looked << QStringLiteral("the editor's entity catalog does not list it");
        else
            looked << QStringLiteral("the editor's entity catalog names \"%1\", which %2")
                          .arg(refused ? own : path,
                               refused ? QStringLiteral("is not a local file") : QStringLiteral("does not exist"));
    }
    const QString mapped = SystemCatalog::resolve(publicId, name);
    if (!mapped.isEmpty())
        return mapped;
    looked << QStringLiteral("the XML catalog (%1) does not map it").arg(SystemCatalog::files());
    *tried = looked.join(QStringLiteral("; "));
    return QString();
}

xmlParserInputPtr loadEntity(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    const QString name = QString::fromUtf8(url ? url : "");
    const QString publicId = QString::fromUtf8(id ? id : "");
    bool refused = false;
    QString path = url ? localPathForUrl(name, &refused) : QString();
    // Unreachable as named: a local copy may stand in.
    if (refused || missing(path)) {
        QString tried;
        const QString copy = localCopy(publicId, name, &tried);
        if (!copy.isEmpty()) {
            refused = false;
            path = copy;
        } else if (refused && g_current) {
            g_current->refusedUrls.push_back(name);
            const QString what = publicId.isEmpty()
                                     ? QStringLiteral("\"%1\"").arg(name)
                                     : QStringLiteral("\"%1\" (public identifier \"%2\")").arg(name, publicId);
            record(
                ctxt, XML_IO_LOAD_ERROR, XML_ERR_WARNING,
                QStringLiteral("Refused to load external resource %1: only local files are read; %2.").arg(what, tried),
                url, false);
        }
    }
    if (refused)
        return nullptr;
    // Read once, through the guarded reader: a pipe, a device or a folder is refused at once.
    ResourceFile::Read file = ResourceFile::read(path);
    if (!file.ok()) {
        if (g_current) {
            if (file.refusal == ResourceFile::Refusal::Missing) {
                g_current->missingUrls.push_back(name);
                record(ctxt, XML_IO_LOAD_ERROR, XML_ERR_WARNING,
                       QStringLiteral("failed to load external entity \"%1\"").arg(path == name ? name : path), url,
                       false);
            } else {
                g_current->unreadableFiles.push_back(path);
                record(ctxt, XML_IO_LOAD_ERROR, XML_ERR_ERROR, file.reason, url, false);
            }
        }
        return nullptr;
    }
    // An external DTD or entity gets the same screen as the document that names it.
    if (const auto refusal = detail::StartTagBudget::check(file.bytes.constData(), file.bytes.size())) {
        if (g_current)
            record(ctxt, XML_ERR_INTERNAL_ERROR, XML_ERR_FATAL,
                   QStringLiteral("%1 (in \"%2\")").arg(refusal->reason, name), url, true);
        return nullptr;
    }
    if (file.bytes.size() > INT_MAX)
        return nullptr;
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(file.bytes.constData(), int(file.bytes.size()), XML_CHAR_ENCODING_NONE);
    file.bytes = QByteArray(); // libxml2 has its own copy
    if (!buffer)
        throw std::bad_alloc();
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        throw std::bad_alloc();
    }
    // The file's own name is the base its relative references resolve against.
    const QByteArray local = QFile::encodeName(path);
    input->filename =
        reinterpret_cast<const char*>(xmlCanonicPath(reinterpret_cast<const xmlChar*>(local.constData())));
    return input;
}

// What libxml2 opens by name itself (the XML catalog files) goes through the guarded reader.
struct GuardedInput
{
    int fd = -1;
    qint64 left = 0;
};

int guardedRead(void* context, char* buffer, int length)
{
    auto* in = static_cast<GuardedInput*>(context);
    for (;;) {
        const ssize_t n = ::read(in->fd, buffer, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || n > in->left)
            return -1;
        in->left -= n;
        return int(n);
    }
}

int guardedClose(void* context)
{
    auto* in = static_cast<GuardedInput*>(context);
    ::close(in->fd);
    delete in;
    return 0;
}

xmlParserInputBufferPtr openByName(const char* uri, xmlCharEncoding encoding)
{
    if (!uri)
        return nullptr;
    try {
        bool refused = false;
        const QString path = localPathForUrl(QString::fromUtf8(uri), &refused);
        if (refused)
            return nullptr;
        const ResourceFile::Opened opened = ResourceFile::open(path);
        if (opened.fd < 0) {
            if (g_current && opened.refusal != ResourceFile::Refusal::Missing) {
                g_current->unreadableFiles.push_back(path);
                record(nullptr, XML_IO_LOAD_ERROR, XML_ERR_ERROR, opened.reason, uri, false);
            }
            return nullptr;
        }
        auto* in = new GuardedInput{opened.fd, ResourceFile::kMaxBytes};
        xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(guardedRead, guardedClose, in, encoding);
        if (!buffer)
            guardedClose(in);
        return buffer;
    } catch (...) {
        // Called from libxml2's C frames: the open fails as a missing file would.
        if (g_current)
            g_current->outOfMemory = true;
        return nullptr;
    }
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

// A style sheet or document() named on the web passes only when the system's catalog maps it to a
// local file; the entity loader then reads that copy, never the network.
int readNetworkCheck(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value)
{
    try {
        return value && !SystemCatalog::resolve(QString(), QString::fromUtf8(value)).isEmpty() ? 1 : 0;
    } catch (...) {
        return 0; // called from libxslt's C frames: refused, as it would be without a catalog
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

qint64 defaultMemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return qint64(1) << 30;
    return qint64(pages) * pageSize / 4;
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
        xmlParserInputBufferCreateFilenameDefault(openByName);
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
    // Normally in place since start-up already; never later than the parser's own set-up.
    LibxmlMemory::install();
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
    // libxml2's loaders consult no catalog on their own, nor one a document names in a processing
    // instruction: ours asks the system's catalog explicitly (SystemCatalog), after the file as
    // named and only for what cannot be reached.
    xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
    xmlParserInputBufferCreateFilenameDefault(openByName);
    xmlThrDefParserInputBufferCreateFilenameDefault(openByName);
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(entityLoader);

    g_secPrefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_READ_NETWORK, readNetworkCheck);
    xsltSetSecurityPrefs(g_secPrefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetDefaultSecurityPrefs(g_secPrefs);
}

} // namespace qrx::xml::global
