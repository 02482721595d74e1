#pragma once

#include <QString>

#include <vector>

namespace qrx::xml::global {

// One message from libxml2 or libxslt during the current operation.
struct ErrorRecord
{
    int domain = 0;
    int code = 0;
    int level = 0; // xmlErrorLevel
    int line = 0;
    int column = 0;
    QString message;
    QString file;
    bool limit = false; // a limit of this layer refused the input (not a libxml2 message)
};

// Collects the messages of one operation (a load, a selection, a transform).
struct ErrorCollector
{
    std::vector<ErrorRecord> records;
    std::vector<QString> refusedUrls;     // external resources the entity loader refused
    std::vector<QString> missingUrls;     // local external resources that do not exist
    std::vector<QString> unreadableFiles; // refused: not a regular file, too large, unreadable
    bool outOfMemory = false;             // a record or a resource could not be allocated
};

// Installs the collector for its lifetime (they nest).
class CollectorScope
{
public:
    explicit CollectorScope(ErrorCollector* collector);
    ~CollectorScope();
    CollectorScope(const CollectorScope&) = delete;
    CollectorScope& operator=(const CollectorScope&) = delete;

private:
    ErrorCollector* m_previous;
};

ErrorCollector* currentCollector();

// While false, the entity loader reads nothing at all (a load with resolveExternals and
// validateOnParse off must not fetch the external DTD, which XML_PARSE_DTDATTR would).
class ExternalsScope
{
public:
    explicit ExternalsScope(bool allowed);
    ~ExternalsScope();
    ExternalsScope(const ExternalsScope&) = delete;
    ExternalsScope& operator=(const ExternalsScope&) = delete;

private:
    bool m_previous;
};

// How deep a loaded document may nest its elements.
constexpr unsigned kMaxElementDepth = 1000000;

// libxml2/libxslt set-up, the entity loader, the guarded opening of files by name, catalogs
// consulted only by the entity loader, XSLT security; runs once.
void ensureInitialized();

// The entity loader's decision for a URL or path: the local path to read, or empty when
// refused (a network or unknown scheme).
QString localPathForUrl(const QString& url, bool* refused);

// The shared XSLT security preferences (forbid writes, directories, network).
void* xsltSecurityPrefs();

// What one transform or one selection may take of memory unless told otherwise: a quarter of
// the machine's, so that a runaway one ends with an error before the machine runs short.
qint64 defaultMemoryLimit();

} // namespace qrx::xml::global
