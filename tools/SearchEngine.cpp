/*
 * Turns a stored query into member state, picks its targets by location type and searches them one
 * after another. CompileSearch must run first: it sets the method, matchers and result mode that
 * CompilePrefilter, SearchTarget and HandleSearchHit read. An expression query selects its nodes
 * in one call, while a simple query walks the tree and tests nodes with up to four matchers. Both
 * paths hand their hits to HandleSearchHit, which records a pointer or applies a procedure.
 * StepProgress lets window events run in between, so loops check Stopped() after it, and
 * ReportOutcome finally turns the collected problems into the status.
 */
#include "tools/SearchEngine.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/XmlTools.h"
#include "platform/fs/Fso.h"
#include "platform/fs/RegularFile.h"
#include "platform/xml/xpath/engine.h"
#include "tools/KeywordPrefilter.h"
#include "tools/ManagerTools.h"
#include "tools/ProcedureInterpreter.h"
#include "tools/ToolsWindowServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <dirent.h>

using namespace qrx::xml;

namespace {

const QString kSearchNode = QStringLiteral("searchNode");
const QString kLocation = QStringLiteral("location");
const QString kOnResult = QStringLiteral("onResult");
const QString kType = QStringLiteral("type");

// Far enough below the qint32 maximum of 2147483647 that the increment in StepProgress cannot
// overflow before the counter is reset.
constexpr qint32 kProgressWrap = 1073741824;
constexpr int kSkippedNamedInStatus = 3;

// Only these three types count as text in a simple search; a processing instruction, for instance,
// is never a text hit.
bool IsTextLike(DomNodeType type)
{
    return type == DomNodeType::Text || type == DomNodeType::CDataSection || type == DomNodeType::Comment;
}

// A node still in the tree of its document (not removed since the search
// found it, nor inside a removed subtree).
bool InTree(const DomNode& node, const DomDocument& dom)
{
    // An attribute has no parent node, so the climb starts at its owner element. An attribute
    // taken off its element has no owner and ends up as not in the tree.
    DomNode n = node.nodeType() == DomNodeType::Attribute ? DomNode(node.toAttribute().ownerElement()) : node;
    while (!n.isNull() && n.nodeType() != DomNodeType::Document)
        n = n.parentNode();
    // Reaching some document is not enough: a node that was moved into another document does not
    // belong to this search.
    return !n.isNull() && n == dom;
}

} // namespace

SearchEngine::SearchEngine(ManagerTools& tools)
    : m_tools(tools)
{
    // Started here so that elapsed() has a valid start even when StepProgress is called before the
    // first search.
    m_sinceEvents.start();
}

SearchEngine::~SearchEngine() = default;

Manager& SearchEngine::Controller() const
{
    return m_tools.Controller();
}

XmlTools& SearchEngine::Tools() const
{
    return DocumentGlobals::Tools();
}

// ---- running a query

void SearchEngine::RunSearch(const QString& queryId, const DomNode& startNode)
{
    Manager& m = Controller();
    // Window events run during a search, and one of them may ask for another.
    if (m_running) {
        // The refusal touches the status only. The results, flags and counters belong to the
        // search that is still running further down the stack.
        m.SetStatusOk(false);
        m.SetStatusMessage(m.GetUiText(UiTextId::ASearchIsRunningAlready));
        return;
    }
    ToolsWindowServices* window = m_tools.WindowServices();
    // Undoes the run's state on every way out, including the early return for an unknown query and
    // an exception. The destructor body runs before the members go, so the document hold is
    // released last.
    struct Running
    {
        SearchEngine& engine;
        ToolsWindowServices* window;
        // Taken before the run sets the flag, so the end of the run restores the earlier value
        // instead of assuming false.
        bool wasRunning = GlobalModule::gSearchRunning;
        // Events run between its steps; it may walk any open document.
        const DocumentHold hold{DocumentHold::EveryDocument{}};
        ~Running()
        {
            engine.m_running = false;
            engine.m_procedure = DomElement();
            // Its handles would keep the searched documents alive.
            engine.m_positions = SiblingPositions();
            GlobalModule::gSearchRunning = wasRunning;
            if (window) {
                window->SetPleaseWaitCancel({});
                window->HidePleaseWait();
            }
        }
    } running{*this, window};
    // Set before any step that can let events run; from here on a nested RunSearch is turned away.
    m_running = true;
    m_cancelRequested = m_cancelled = m_runawayPattern = false;
    m_hits = 0;
    m_progress = 0;
    m_positions = SiblingPositions();
    m_sinceEvents.start();
    m_problems.clear();
    m_skipped.clear();
    // ReportOutcome merges the interpreter's problems into the status, so those of earlier runs
    // must go first.
    m_tools.Interpreter().ClearProblems();

    // Done before the query is looked up: an unknown id therefore leaves an empty result list, no
    // hits and a cleared status.
    Tools().RemoveAllChildren(SearchResultsRoot());
    const DomElement query = m_tools.GetSearch(queryId);
    if (query.isNull()) {
        m.ClearStatus();
        return;
    }
    CompileSearch(query);
    GlobalModule::gSearchRunning = true;
    if (window) {
        window->ShowPleaseWait();
        // The callback holds a bare pointer to this engine; the guard above replaces it with an
        // empty one when the run ends.
        window->SetPleaseWaitCancel([this] { CancelSearch(); });
    }

    QString type;
    GetSearchLocationType(query, type);
    // Reads the method and matchers that CompileSearch has just set, and must be ready before
    // SearchFile consults it.
    CompilePrefilter();
    // Kind 0 is a method that was not recognised. No target is searched then, but ReportOutcome
    // below still names the problem.
    if (m_methodKind != 0) {
        if (type == QLatin1String("selection")) {
            if (const auto document = window ? window->GetActiveDocument() : nullptr)
                SearchDocument(document, startNode);
        } else if (type == QLatin1String("all")) {
            // A copy: documents may open and close while events run.
            const QList<std::shared_ptr<Document>> documents = DocumentGlobals::DocumentList().Items();
            for (const auto& document : documents) {
                if (Stopped())
                    break;
                SearchDocument(document, DomNode());
            }
        } else if (type == QLatin1String("folder")) {
            SearchFolders(m_tools.GetOrAddChild(query, kLocation));
        } else if (const auto document = window ? window->GetActiveDocument() : nullptr) {
            // The fallback for the default "current" and for any unknown type: the whole active
            // document, with the caller's start node ignored.
            SearchDocument(document, DomNode());
        }
    }
    m_tools.ClearCurrentProcedure();
    ReportOutcome();
}

// Reduces the query's attributes to small codes. The method kind is 1 for XPath, 2 for XSL, 3 for
// simple and 0 for unknown; the result mode is 1 to record hits and 2 to run a procedure on them.
void SearchEngine::CompileSearch(const DomElement& query)
{
    Controller().ClearStatus();
    XmlTools& tools = Tools();
    DomElement searchNode = m_tools.GetOrAddChild(query, kSearchNode);
    const QString method = tools.GetAttrString(searchNode, QStringLiteral("method"), QStringLiteral("XPath"), true);
    m_methodKind = 0;
    if (method == QLatin1String("XPath") || method == QLatin1String("XSL")) {
        // SearchTarget passes these two numbers on as the selection language, so they cannot be
        // renumbered on their own.
        m_methodKind = method == QLatin1String("XPath") ? 1 : 2;
        m_pattern = tools.GetAttrString(searchNode, QStringLiteral("pattern"), QString(), true);
    } else if (method == QLatin1String("simple")) {
        m_methodKind = 3;
        const QString node = tools.GetAttrString(searchNode, QStringLiteral("node"), QStringLiteral("e"), true);
        // Element is 1 and attribute is 2; any other value, not just one particular letter, means
        // a search for text nodes.
        m_nodeKind = node == QLatin1String("e") ? 1 : node == QLatin1String("a") ? 2 : 3;
        // The matchers outlive a search, and only those that fit the node kind are compiled below.
        // A text matcher left on by an element search would otherwise give the prefilter of a
        // later attribute search a text its hits need not hold.
        for (Matcher& matcher : m_matchers)
            matcher.on = false;
        if (m_nodeKind == 1)
            CompileMatcher(searchNode, ElementMatcher, "element");
        // Elements can be tested by all four matchers, attributes by name and value only, and text
        // nodes by text only.
        if (m_nodeKind != 3) {
            CompileMatcher(searchNode, AttNameMatcher, "attName");
            CompileMatcher(searchNode, AttValueMatcher, "attValue");
        }
        if (m_nodeKind != 2)
            CompileMatcher(searchNode, TextMatcher, "text");
    } else {
        Report(Controller().GetUiText(UiTextId::TheSearchMethodIsNotKnown).arg(method));
    }

    QString type, idref;
    GetSearchOnResult(query, type, idref);
    // Cleared before the type is looked at, so that a query of type "show" does not pick up a
    // procedure left from before.
    m_tools.ClearCurrentProcedure();
    if (type == QLatin1String("execute")) {
        m_resultMode = 2;
        m_tools.SetCurrentProcedure(idref);
    } else {
        m_resultMode = 1;
    }
    // The search keeps its own reference: a procedure run from the task pane
    // while events run sets and clears the shared one.
    m_procedure = m_tools.CurrentProcedure();
}

// Reads four attributes that share a prefix: "attName" gives attNamePattern, attNameType,
// attNameWord and attNameIC. The text a.b with the whole-word option becomes the expression
// \ba\.b\b.
void SearchEngine::CompileMatcher(const DomElement& searchNode, MatcherIndex index, const char* prefix)
{
    XmlTools& tools = Tools();
    DomElement element = searchNode;
    const QString p = QString::fromLatin1(prefix);
    const QString pattern = tools.GetAttrString(element, p + QStringLiteral("Pattern"), QString(), true);
    const QString type = tools.GetAttrString(element, p + QStringLiteral("Type"), QStringLiteral("text"), true);
    QString expression = pattern;
    // Every type but "reg" is taken literally. The whole-word option is read for literal texts
    // alone; a regular expression has to state its own boundaries.
    if (type != QLatin1String("reg"))
        expression = EscapeRegExpText(pattern, tools.GetAttrBoolean(element, p + QStringLiteral("Word"), false));
    const bool ignoreCase = tools.GetAttrBoolean(element, p + QStringLiteral("IC"), false);
    Matcher& matcher = m_matchers[size_t(index)];
    // Kept unescaped for CompilePrefilter, which looks for the text itself in the file's bytes.
    matcher.literal = type != QLatin1String("reg") ? pattern : QString();
    // An empty pattern switches the condition off instead of matching empty text. The expression
    // is still set, because a text-node search tests it without looking at this flag.
    matcher.on = !pattern.isEmpty();
    matcher.expression.SetPattern(expression);
    matcher.expression.SetIgnoreCase(ignoreCase);
}

void SearchEngine::GetSearchOnResult(const DomElement& query, QString& type, QString& idref)
{
    XmlTools& tools = Tools();
    DomElement onResult = m_tools.GetOrAddChild(query, kOnResult);
    type = tools.GetAttrString(onResult, kType, QStringLiteral("show"), true);
    // Emptied first, so the caller never keeps an old id when the type is not "execute".
    idref.clear();
    if (type == QLatin1String("execute"))
        idref = tools.GetAttrString(onResult, QStringLiteral("idref"), QString(), true);
}

void SearchEngine::GetSearchLocationType(const DomElement& query, QString& type)
{
    type = Tools().GetAttrString(m_tools.GetOrAddChild(query, kLocation), kType, QStringLiteral("current"), true);
}

// ---- targets

void SearchEngine::SearchDocument(const std::shared_ptr<Document>& document, const DomNode& start)
{
    if (!document)
        return;
    Target target;
    target.isDocument = true;
    target.document = document;
    target.dom = document->DomDocument();
    target.filePath = document->FilePath();
    if (target.dom.isNull())
        return;
    // A null start stands for the whole document, beginning at the document node itself.
    SearchTarget(target, start.isNull() ? DomNode(target.dom) : start);
    // A procedure that changed nothing leaves the document unchanged.
    if (target.changed)
        RefreshAfterExecute(*document);
}

void SearchEngine::SearchFolders(const DomElement& location)
{
    Manager& m = Controller();
    XmlTools& tools = Tools();
    DomElement element = location;
    const QString setName = tools.GetAttrString(element, QStringLiteral("fileExtension"), QString(), true);
    FileExtSetting& extensions = m.FileExtSetting();
    // An unknown set name leaves the selection as it was, and the files are then filtered by that
    // set.
    if (const auto set = extensions.FindSetByName(setName))
        extensions.SelectSet(set->Id);

    for (DomNode c = location.firstChild(); !c.isNull() && !Stopped(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("folder"))
            continue;
        const QString folder = c.toElement().getAttribute(QStringLiteral("path"));
        // Also true for an empty path or one that names a file, so both are reported as a missing
        // folder.
        if (!QFileInfo(folder).isDir()) {
            Skip(folder, Controller().GetUiText(UiTextId::NoSuchFolder));
            continue;
        }
        // Tells an empty folder from one that cannot be opened, since both come back as an empty
        // list.
        bool listed = false;
        const QList<QByteArray> names = ListFolder(folder, listed);
        if (!listed) {
            Skip(folder, Controller().GetUiText(UiTextId::TheFolderCannotBeListed));
            continue;
        }
        const QDir dir(folder);
        for (const QByteArray& raw : names) {
            // Files passed over by the prefilter still let events run.
            StepProgress();
            if (Stopped())
                break;
            const QString name = QFile::decodeName(raw);
            // Filtered before the name is checked below, so an undecodable name is reported only
            // if its extension would have been searched. Subfolders are passed over without a
            // report, as the search does not descend.
            if (!extensions.SelectedSetHasExtension(Fso::GetExtensionName(name)))
                continue;
            const QString path = dir.absoluteFilePath(name);
            // A name that does not survive the round trip through the
            // system's encoding would open another file or none.
            if (QFile::encodeName(name) != raw)
                Skip(path, Controller().GetUiText(UiTextId::ItsNameIsNotValidIn));
            else if (!QFileInfo(path).isDir())
                SearchFile(path);
        }
    }
}

// The raw names of the folder's entries, in the order the file system lists
// them; taken whole first, as files may come and go while events run.
QList<QByteArray> SearchEngine::ListFolder(const QString& folder, bool& listed)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    listed = dir != nullptr;
    if (!dir)
        return names;
    // The entry's memory belongs to the directory stream and may be overwritten by the next
    // readdir, so each name is copied into its own byte array.
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Tests go from cheap to costly: file attributes, then the raw bytes, then parsing. Every refusal
// is noted through Skip, and the file is written back only if a procedure changed its tree.
void SearchEngine::SearchFile(const QString& path)
{
    XmlTools& tools = Tools();
    const QFileInfo info(path);
    if (!info.exists()) {
        Skip(path, Controller().GetUiText(UiTextId::ItNoLongerExists));
        return;
    }
    // Devices, pipes and sockets never end or block a read.
    if (!info.isFile()) {
        Skip(path, Controller().GetUiText(UiTextId::ItIsNotARegularFile));
        return;
    }
    // A file of exactly the limit is still loaded. The message gives the limit in whole megabytes:
    // the default of 536870912 bytes is shown as 512.
    if (info.size() > m_maximumFileSize) {
        Skip(path, Controller().GetUiText(UiTextId::ItIsLargerThanMB).arg(m_maximumFileSize / (1024 * 1024)));
        return;
    }
    if (!info.isReadable()) {
        Skip(path, Controller().GetUiText(UiTextId::ItCannotBeRead));
        return;
    }
    // Time and size are noted before the content is read, so a change made during the load is
    // noticed before writing back, too.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();

    // No keywords means that nothing can be ruled out from the bytes, as for XPath queries or pure
    // regular expressions; the file is then parsed directly.
    if (!m_prefilter.IsEmpty()) {
        // Opened as the load opens it: a pipe swapped in since the check above is refused, not waited on.
        const RegularFile::Opened opened = RegularFile::open(path, std::numeric_limits<qint64>::max());
        QFile file;
        // The descriptor is tested first, so adopt is never called with a failed open.
        const bool readable = opened.fd >= 0 && RegularFile::adopt(file, opened.fd, QIODevice::ReadOnly);
        const KeywordPrefilter::Verdict verdict =
            readable ? m_prefilter.Check(file) : KeywordPrefilter::Verdict::Unreadable;
        if (verdict == KeywordPrefilter::Verdict::Unreadable) {
            Skip(path, Controller().GetUiText(UiTextId::ItCannotBeRead));
            return;
        }
        // Not listed as skipped: the file was examined and cannot hold a hit.
        if (verdict == KeywordPrefilter::Verdict::Skip)
            return;
    }

    Target target;
    target.filePath = info.absoluteFilePath();
    target.dom = tools.CreateDomDocument(false, false, false);
    if (target.dom.isNull() || !tools.LoadDocument(target.filePath, target.dom, false, false, false, 1)) {
        // Without a DOM there is no parse error to ask, so the reason then comes from the tools
        // object.
        const QString reason = target.dom.isNull() ? tools.LastErrorDescription() : target.dom.parseError().reason;
        Skip(path, reason.trimmed().isEmpty() ? Controller().GetUiText(UiTextId::ItDoesNotLoad) : reason.trimmed());
        return;
    }
    SearchTarget(target, target.dom);
    if (m_resultMode != 2 || !target.changed)
        return;

    // Nothing is written over a file that changed or went while the search ran.
    if (m_cancelled) {
        // The edits made to this tree are dropped with it, so a half-processed file is not
        // written. Files finished earlier in the run keep their changes.
        Skip(path, Controller().GetUiText(UiTextId::NotWrittenBackTheSearchWas));
        return;
    }
    // A new object is needed because QFileInfo caches what it has read; asking the earlier one
    // again could return the old time and size.
    const QFileInfo now(target.filePath);
    if (!now.exists() || now.lastModified() != modified || now.size() != size) {
        Skip(path, Controller().GetUiText(UiTextId::NotWrittenBackItChangedOn));
        return;
    }
    Manager& m = Controller();
    if (!Document::SaveDomToFile(target.dom, target.filePath))
        Skip(path, m.GetUiText(UiTextId::NotWrittenBack).arg(m.StatusMessage()));
}

// Swaps in a hook that the evaluation calls as it goes; a false result tells it to stop. The
// previous hook is kept and put back on destruction, so instances may nest but must end in reverse
// order. Copying is barred because two copies would both restore it.
class SearchEngine::Ticking
{
public:
    explicit Ticking(SearchEngine& engine)
        : m_outer(xpath::exchangeContinueHook([&engine] {
            engine.StepProgress();
            return !engine.Stopped();
        }))
    { }
    ~Ticking() { xpath::exchangeContinueHook(std::move(m_outer)); }
    Ticking(const Ticking&) = delete;
    Ticking& operator=(const Ticking&) = delete;

private:
    xpath::ContinueHook m_outer;
};

void SearchEngine::SearchTarget(Target& target, const DomNode& start)
{
    XmlTools& tools = Tools();
    if (m_methodKind == 1 || m_methodKind == 2) {
        DomDocument dom = target.dom;
        tools.SetSelectionLanguage(dom, 1, m_methodKind);
        // One costly expression runs long inside a single evaluation: it ticks
        // like a walk, so the please-wait window answers and its Cancel stops it.
        std::optional<XmlTools::DomNodeList> hits;
        {
            // The inner block ends the hook before the hits are handled; HandleSearchHit ticks by
            // itself and installs its own hook around a procedure.
            const Ticking ticking(*this);
            hits = tools.SelectNodes(start, m_pattern);
        }
        const bool rejected = !hits && !tools.LastSucceeded();
        const QString reason = tools.LastErrorDescription();
        // Whatever language the query used, the document is left on XPath.
        tools.SetSelectionLanguage(dom, 1, 1);
        // A cancelled evaluation hands out no hits; the outcome says why.
        if (rejected && tools.LastErrorNumber() == hr::E_ABORT)
            return;
        if (rejected) {
            Report(reason);
            return;
        }
        if (!hits)
            return;
        // The list is complete before the first hit is handled. A procedure may thus remove nodes
        // still waiting in it, and HandleSearchHit drops those.
        for (const DomNode& hit : *hits) {
            if (Stopped())
                break;
            DomNode node = hit;
            HandleSearchHit(node, target);
        }
    } else if (m_methodKind == 3) {
        WalkSimpleSearch(start, target);
    }
}

// ---- the folder prefilter

void SearchEngine::CompilePrefilter()
{
    QList<KeywordPrefilter::Keyword> keywords;
    // Runs on every return, so a search that yields no keywords also clears those of the search
    // before.
    const auto done = qScopeGuard([&] { m_prefilter.SetKeywords(keywords); });
    if (m_methodKind != 3)
        return;
    // Conditions that are on must all hold for a hit, so each can add a keyword of its own.
    // Leaving one out costs only speed, while a wrong one would hide hits; doubtful texts are
    // therefore dropped.
    for (int i = 0; i < int(m_matchers.size()); ++i) {
        const Matcher& matcher = m_matchers[size_t(i)];
        if (!matcher.on)
            continue;
        // Only literal patterns: the compiled expression of a text pattern
        // is the escaped text (with word boundaries around it).
        const QString text = matcher.literal;
        if (text.isEmpty())
            continue;
        // Blanks are normalised and references expand to the five markup
        // characters, so a text holding either may not stand in the bytes.
        bool usable = true;
        bool ascii = true;
        for (const QChar c : text) {
            if (c.isSpace() || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
                usable = false;
            if (c.unicode() >= 0x80)
                ascii = false;
            // Case-blind matching pairs these with the Kelvin sign and the long s.
            if (matcher.expression.IgnoreCase() && (c.toLower() == u'k' || c.toLower() == u's'))
                usable = false;
        }
        // Ignoring case, "total" becomes a keyword, but "task" does not because of its s and k,
        // nor does "für" because of its ü. With case respected, all three do.
        if (!usable || (matcher.expression.IgnoreCase() && !ascii))
            continue;
        KeywordPrefilter::Keyword keyword;
        keyword.ignoreCase = matcher.expression.IgnoreCase();
        keyword.ascii = ascii;
        keyword.text = (keyword.ignoreCase ? text.toLower() : text).toUtf8();
        keywords.append(keyword);
    }
}

// ---- the simple walk

// Tests the node, then walks its children in document order without
// recursion (documents nest deeper than the stack allows). The next sibling
// is read before a child is tested, so an edit of a hit does not break the
// walk and nodes inserted after the child are not visited.
void SearchEngine::WalkSimpleSearch(const DomNode& start, Target& target)
{
    DomNode node = start;
    // The start node is tested too, so a selected element can itself be a hit.
    if (!TestNode(node, target))
        return;
    // Holds one entry per open level: the next node to visit there, or null when the level is
    // done. For a with children b and c it holds b, then c, then null, and is popped; its size
    // follows the nesting depth, not the node count.
    std::vector<DomNode> pending;
    if (DomNode first = node.firstChild(); !first.isNull())
        pending.push_back(first);
    while (!pending.empty()) {
        // A copy, because the entry is overwritten with the next sibling before the child is
        // tested.
        DomNode child = pending.back();
        if (child.isNull()) {
            pending.pop_back();
            continue;
        }
        StepProgress();
        if (Stopped())
            return;
        pending.back() = child.nextSibling();
        if (!TestNode(child, target))
            return;
        // Read after the test, so children that a procedure gives to the hit are visited. If the
        // child was removed, its old children are still walked, but HandleSearchHit ignores them.
        if (DomNode first = child.firstChild(); !first.isNull())
            pending.push_back(first);
    }
}

// Applies the conditions for the chosen node kind. Even a node that fails returns !Stopped() and
// not plain true, because the failed match may itself have been a pattern error that ends the
// search.
bool SearchEngine::TestNode(DomNode& node, Target& target)
{
    const DomNodeType type = node.nodeType();
    Matcher& element = m_matchers[ElementMatcher];
    Matcher& name = m_matchers[AttNameMatcher];
    Matcher& value = m_matchers[AttValueMatcher];
    Matcher& text = m_matchers[TextMatcher];
    // Name and value must fit the same attribute. With name id and value 7, an element with id="1"
    // and n="7" does not pass.
    auto attributePasses = [&](const DomNode& attribute) {
        return (!name.on || Matches(name, attribute.nodeName()))
               && (!value.on || Matches(value, attribute.nodeValue()));
    };

    if (m_nodeKind == 1 && type == DomNodeType::Element) {
        if (element.on && !Matches(element, node.nodeName()))
            return !Stopped();
        if (name.on || value.on) {
            bool found = false;
            const DomNamedNodeMap attributes = node.attributes();
            for (int i = 0, n = attributes.length(); i < n && !found; ++i)
                found = attributePasses(attributes.item(i));
            if (!found)
                return !Stopped();
        }
        // Looks at direct children only and at each one separately: the text abcd is not found
        // where an element splits it into ab and cd.
        if (text.on) {
            bool found = false;
            for (DomNode c = node.firstChild(); !c.isNull() && !found; c = c.nextSibling())
                found = IsTextLike(c.nodeType()) && Matches(text, c.nodeValue());
            if (!found)
                return !Stopped();
        }
        HandleSearchHit(node, target);
    } else if (m_nodeKind == 2 && type == DomNodeType::Element) {
        // The hits may be edited, so the attributes are taken first.
        QList<DomNode> hits;
        const DomNamedNodeMap attributes = node.attributes();
        for (int i = 0, n = attributes.length(); i < n && !Stopped(); ++i) {
            const DomNode attribute = attributes.item(i);
            if (attributePasses(attribute))
                hits << attribute;
        }
        for (DomNode hit : hits) {
            if (Stopped())
                break;
            HandleSearchHit(hit, target);
        }
    } else if (m_nodeKind == 3 && IsTextLike(type)) {
        // Here an empty pattern matches every such node.
        if (Matches(text, node.nodeValue()))
            HandleSearchHit(node, target);
    }
    return !Stopped();
}

bool SearchEngine::Matches(Matcher& matcher, const QString& text)
{
    // The error state is read after the test, since a pattern may fail on one text only and not
    // when it is set.
    const bool matched = matcher.expression.Test(text);
    if (!matcher.expression.HasError())
        return matched;
    // A pattern that does not compile or runs away on this text stops the
    // search: it would do the same on every node.
    m_runawayPattern = true;
    Report(matcher.expression.ErrorDescription() + QStringLiteral(": ") + matcher.expression.Pattern());
    return false;
}

// ---- hits

void SearchEngine::HandleSearchHit(DomNode& node, Target& target)
{
    // An earlier hit's procedure may have removed this node; it is then neither counted nor
    // handled.
    if (InTree(node, target.dom)) {
        ++m_hits;
        if (m_resultMode == 1) {
            try {
                DomDocument store = Controller().SearchResultStore();
                DomElement pointer = store.createElement(QStringLiteral("nodePointer"));
                // The cached sibling positions spare a new count for each hit. They hold only
                // while the tree stays the same, and in this mode the hits are recorded without
                // being edited.
                pointer.setAttribute(QStringLiteral("XPath"),
                                     Tools().GetLocationPath(node, LocationPathMode::Full, m_positions));
                if (target.isDocument) {
                    pointer.setAttribute(kType, QStringLiteral("document"));
                    pointer.setAttribute(QStringLiteral("document"), target.document->Id);
                    pointer.setAttribute(QStringLiteral("docName"), target.document->Title());
                } else {
                    pointer.setAttribute(kType, QStringLiteral("file"));
                }
                // Stored for open documents as well, so JumpToSearchResult can reopen one that has
                // been closed since.
                pointer.setAttribute(QStringLiteral("filepath"), target.filePath);
                SearchResultsRoot().appendChild(pointer);
            } catch (const DomError& e) {
                // A failure to record one hit is noted and the search goes on; the hit stays in
                // the count.
                Tools().RecordDomError(e);
            }
        } else if (!m_procedure.isNull()) {
            // The procedure's own selections tick as the search's do.
            const Ticking ticking(*this);
            // A folder file has no Document object, so the interpreter gets null for it. One true
            // result is enough to mark the target as changed.
            if (m_tools.Interpreter().Apply(m_procedure, node, target.isDocument ? target.document.get() : nullptr))
                target.changed = true;
        }
    }
    StepProgress();
}

void SearchEngine::RefreshAfterExecute(Document& document)
{
    if (m_resultMode == 2)
        m_tools.MarkModifiedAndRefresh(document);
}

SearchEngine::DomElement SearchEngine::SearchResultsRoot()
{
    return Tools().GetOrAddDocumentElement(Controller().SearchResultStore(), QStringLiteral("nodePointers"), false,
                                           QString());
}

// ---- jumping to a hit

bool SearchEngine::JumpToSearchResult(int index, DomElement& hit)
{
    Manager& m = Controller();
    m.ClearStatus();
    hit = DomElement();
    // A negative index gives null at once, and one past the end becomes null in the loop below;
    // both end in the failure status.
    DomNode c = index >= 0 ? SearchResultsRoot().firstChild() : DomNode();
    for (int i = 0; i < index && !c.isNull(); ++i)
        c = c.nextSibling();

    std::shared_ptr<Document> document;
    bool found = false;
    if (!c.isNull() && c.nodeType() == DomNodeType::Element) {
        hit = c.toElement();
        const QString type = hit.getAttribute(kType);
        const QString path = hit.getAttribute(QStringLiteral("filepath"));
        if (type == QLatin1String("document")) {
            document = DocumentGlobals::DocumentList().ItemById(hit.getAttribute(QStringLiteral("document")));
            // The id finds a document that is still open. One that was closed can be found only by
            // its path, so a closed document that had none is gone.
            found = document || (!path.isEmpty() && m_tools.OpenDocumentByPath(path, document));
        } else if (type == QLatin1String("file")) {
            found = !path.isEmpty() && m_tools.OpenDocumentByPath(path, document);
        }
    }
    if (!found || !document) {
        m.SetStatusOk(false);
        m.SetStatusMessage(m.GetUiText(UiTextId::FileDoesntExist));
        return false;
    }
    const QString xpath = hit.getAttribute(QStringLiteral("XPath"));
    // SelectNodeInDocument is a callable that may be unset; the jump then returns false although
    // the document was found.
    return ManagerEdits::SelectNodeInDocument ? ManagerEdits::SelectNodeInDocument(document, xpath) : false;
}

// ---- text escaping

QString SearchEngine::EscapeRegExpText(const QString& text, bool wholeWord)
{
    QString out;
    // The worst case: every character gains a backslash, plus four characters for the two word
    // boundaries.
    out.reserve(text.size() * 2 + 4);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
        case '^':
        case '$':
        case '*':
        case '+':
        case '?':
        case '{':
        case '}':
        case '.':
        case '(':
        case ')':
        case '|':
        case '[':
        case ']':
            // Adds only the backslash; the character itself follows below for both cases, so 1+1
            // becomes 1\+1.
            out += QLatin1Char('\\');
            break;
        default:
            break;
        }
        out += c;
    }
    return wholeWord ? QStringLiteral("\\b") + out + QStringLiteral("\\b") : out;
}

QString SearchEngine::EscapeReplacementText(const QString& text)
{
    QString out = text;
    // In a replacement, $$ stands for one dollar sign: $1 becomes $$1 and is inserted as $1
    // instead of the first group.
    return out.replace(QLatin1Char('$'), QStringLiteral("$$"));
}

// ---- progress, cancel and the report

void SearchEngine::StepProgress()
{
    if (++m_progress > kProgressWrap)
        m_progress = 0;
    // Slow steps (long texts, costly patterns) must not keep a cancel waiting.
    if ((m_progress % 100 == 0 || m_sinceEvents.elapsed() >= m_eventIntervalMs) && QCoreApplication::instance()) {
        // Anything may happen in here, including CancelSearch or another RunSearch, so callers
        // must check Stopped() afterwards and not rely on tree positions read before.
        QCoreApplication::processEvents();
        // Restarted after the events, so the time they took does not count towards the next
        // interval.
        m_sinceEvents.start();
    }
    if (m_cancelRequested && m_running)
        m_cancelled = true;
}

// Does nothing between searches, so a late click cannot mark a finished run as cancelled.
void SearchEngine::CancelSearch()
{
    if (m_running)
        m_cancelRequested = m_cancelled = true;
}

void SearchEngine::Skip(const QString& path, const QString& reason)
{
    m_skipped.append({path, reason});
}

// Repeated messages are kept once: an expression rejected with the same reason in a thousand files
// gives a single line.
void SearchEngine::Report(const QString& message)
{
    if (!message.isEmpty() && !m_problems.contains(message))
        m_problems << message;
}

void SearchEngine::ReportOutcome()
{
    // Works on a copy, so merging the interpreter's problems leaves the engine's own list as it
    // was.
    QStringList parts = m_problems;
    for (const QString& p : m_tools.Interpreter().Problems()) {
        if (!parts.contains(p))
            parts << p;
    }
    Manager& m = Controller();
    if (m_cancelled)
        parts << m.GetUiText(UiTextId::TheSearchWasCancelledAfterHit).arg(m_hits);
    if (!m_skipped.isEmpty()) {
        QStringList named;
        for (int i = 0; i < m_skipped.size() && i < kSkippedNamedInStatus; ++i)
            named << QStringLiteral("%1 (%2)").arg(m_skipped[i].path, m_skipped[i].reason);
        // With seven skipped files, three are named with their reasons and the rest appear as a
        // count of 4.
        if (m_skipped.size() > kSkippedNamedInStatus)
            named << m.GetUiText(UiTextId::AndMore).arg(m_skipped.size() - kSkippedNamedInStatus);
        parts << m.GetUiText(UiTextId::Skipped).arg(named.join(QStringLiteral("; ")));
    }
    // A request refused while this run let events through must not stand
    // as the outcome of the run.
    if (parts.isEmpty()) {
        m.ClearStatus();
        return;
    }
    // Any part makes the status not OK, even if only one file was skipped; the recorded hits
    // remain in the store.
    m.SetStatusOk(false);
    m.SetStatusMessage(parts.join(QLatin1Char(' ')));
}
