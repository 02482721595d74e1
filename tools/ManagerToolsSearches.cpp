/*
 * Maintains the saved searches of the tools store and passes search runs on to the search engine
 * object. LoadTools and SaveTools both pass the store through NormalizeTools, which fills in
 * attributes, mends links to procedures and, on loading, renumbers searches and folders. Between
 * those two calls the other methods edit the same DOM in place, finding a search by its id and
 * returning an empty result when it is not there. New ids are drawn from two counters, one for
 * searches and one for folders, which renumbering on load also uses.
 */
#include "tools/ManagerTools.h"

#include "core/Manager.h"
#include "document/XmlTools.h"
#include "tools/SearchEngine.h"

using namespace qrx::xml;

namespace {

const QString kSearch = QStringLiteral("search");
const QString kProcedure = QStringLiteral("procedure");
const QString kLocation = QStringLiteral("location");
const QString kSearchNode = QStringLiteral("searchNode");
const QString kOnResult = QStringLiteral("onResult");
const QString kFolder = QStringLiteral("folder");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kKeywords = QStringLiteral("keywords");
const QString kType = QStringLiteral("type");
const QString kIdref = QStringLiteral("idref");

} // namespace

void ManagerTools::LoadTools()
{
    DomDocument store = m_manager.ToolsStore();
    m_manager.LoadStoreFile(QStringLiteral("\\tools.xml"), store, QStringLiteral("tools"));
    // The ids read from the file are replaced, not kept. A stored "s3" therefore cannot clash with
    // the "s3" that the counter hands out in this session.
    NormalizeTools(true);
}

bool ManagerTools::SaveTools()
{
    // With false, existing search and folder ids stay as they are, so an id a caller already holds
    // still finds its search after a save.
    NormalizeTools(false);
    return m_manager.SaveStoreFile(QStringLiteral("\\tools.xml"), m_manager.ToolsStore());
}

// Works in three passes whose order matters: procedure ids first, then the searches, whose links
// are checked against those ids, and finally the procedures themselves. Without a root element
// nothing is touched.
void ManagerTools::NormalizeTools(bool renumber)
{
    const DomDocument store = m_manager.ToolsStore();
    const DomElement root = StoreRoot(store, QStringLiteral("tools"));
    if (root.isNull())
        return;
    PutUtf16Declaration(store);
    const DomElement searches = ChildElement(root, QStringLiteral("searches"), true);
    const DomElement procedures = ChildElement(root, QStringLiteral("procedures"), true);
    XmlTools& tools = Tools();

    // A procedure whose id is empty or repeats an earlier one could never be
    // found by its id: it gets a free one. Queries link to the first.
    QSet<QString> procedureIds;
    // Elements are only gathered in the loop and get their ids after it, when the set already
    // holds each id in use, including those that stand later in the list.
    QList<DomElement> needingIds;
    for (DomNode c = procedures.isNull() ? DomNode() : procedures.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kProcedure))
            continue;
        const QString id = c.toElement().getAttribute(kId);
        if (id.isEmpty() || procedureIds.contains(id))
            needingIds.append(c.toElement());
        else
            procedureIds.insert(id);
    }
    // The pointer lives only as long as the set, however this routine is left.
    m_knownProcedureIds = &procedureIds;
    struct Forget
    {
        // A reference to the member pointer itself, so the destructor clears the member and not a
        // copy. Being declared after the set, this object is also destroyed before it.
        QSet<QString>*& ids;
        ~Forget() { ids = nullptr; }
    } forget{m_knownProcedureIds};
    for (DomElement p : needingIds)
        tools.SetAttribute(p, kId, NewProcedureId());

    for (DomNode c = searches.isNull() ? DomNode() : searches.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kSearch))
            continue;
        DomElement search = c.toElement();
        // The returned text is ignored here; the call is made for its effect on the element.
        tools.GetAttrString(search, kName, QString(), true);
        tools.GetAttrString(search, kKeywords, QString(), true);
        if (renumber)
            tools.SetAttribute(search, kId, NewSearchId());
        else
            tools.GetAttrString(search, kId, QString(), true);
        DomElement onResult = ChildElement(search, kOnResult, false);
        // An "execute" must lead to a known procedure, otherwise the search falls back to "show".
        // With idref="p9" and no procedure p9, the type becomes "show" and idref is removed. An
        // idref that is present but empty takes the same branch, because the loop above puts no
        // empty id into the set.
        if (!onResult.isNull() && onResult.getAttribute(kType) == QLatin1String("execute")) {
            bool hasIdref = false;
            const QString idref = onResult.getAttribute(kIdref, &hasIdref);
            if (!hasIdref) {
                tools.SetAttribute(onResult, kType, QStringLiteral("show"));
            } else if (!procedureIds.contains(idref)) {
                tools.SetAttribute(onResult, kType, QStringLiteral("show"));
                // The type has already been changed, so a failed removal is only recorded and the
                // remaining searches are still processed.
                try {
                    onResult.removeAttribute(kIdref);
                } catch (const DomError& e) {
                    tools.RecordDomError(e);
                }
            }
        }
        DomElement location = ChildElement(search, kLocation, true);
        tools.GetAttrString(location, QStringLiteral("fileExtension"), QStringLiteral("XML"), true);
        tools.GetAttrString(location, kType, QStringLiteral("current"), true);
        // Folder ids, like search ids, change only on loading; a save is done with this search
        // here.
        if (!renumber)
            continue;
        for (DomNode f = location.isNull() ? DomNode() : location.firstChild(); !f.isNull(); f = f.nextSibling()) {
            if (IsElementNamed(f, kFolder)) {
                DomElement folder = f.toElement();
                tools.SetAttribute(folder, kId, NewFolderId());
            }
        }
    }

    // Runs while m_knownProcedureIds still points at the set, which is released only when this
    // method returns.
    for (DomNode c = procedures.isNull() ? DomNode() : procedures.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (IsElementNamed(c, kProcedure))
            NormalizeProcedure(c.toElement());
    }
}

ManagerTools::DomElement ManagerTools::SearchesElement()
{
    return ChildElement(StoreRoot(m_manager.ToolsStore(), QStringLiteral("tools")), QStringLiteral("searches"), true);
}

ManagerTools::DomElement ManagerTools::GetSearch(const QString& id)
{
    const DomElement root = m_manager.ToolsStore().documentElement();
    return FindChildById(ChildElement(root, QStringLiteral("searches"), false), kSearch, id);
}

// An unknown id gives a null element, which callers must test before using the child.
ManagerTools::DomElement ManagerTools::GetSearchChild(const QString& id, const QString& childName)
{
    const DomElement search = GetSearch(id);
    if (search.isNull())
        return {};
    return ChildElement(search, childName, true);
}

// Does nothing, and reports nothing, when the search or its child is not there.
void ManagerTools::SetSearchChildAttribute(const QString& id, const QString& childName, const QString& attribute,
                                           const QString& value)
{
    DomElement child = GetSearchChild(id, childName);
    if (!child.isNull())
        Tools().SetAttribute(child, attribute, value);
}

// Sets only what the caller knows and leaves the id and the defaults to NormalizeSearch. Returns
// the new id, or an empty string when no element could be appended.
QString ManagerTools::AddSearch(const QString& name, const QString& keywords)
{
    DomElement search = AppendNewElement(SearchesElement(), kSearch);
    if (search.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(search, kName, name);
    tools.SetAttribute(search, kKeywords, keywords);
    return NormalizeSearch(search);
}

// Completes a single search and returns its id. An id that is already set is kept, so calling this
// again on the same search does not renumber it.
QString ManagerTools::NormalizeSearch(DomElement search)
{
    if (search.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.GetAttrString(search, kName, QString(), true);
    tools.GetAttrString(search, kKeywords, QString(), true);
    QString id = search.getAttribute(kId);
    if (id.isEmpty()) {
        id = NewSearchId();
        tools.SetAttribute(search, kId, id);
    }
    tools.GetAttrString(ChildElement(search, kLocation, true), kType, QStringLiteral("current"), true);
    DomElement searchNode = ChildElement(search, kSearchNode, true);
    tools.GetAttrString(searchNode, QStringLiteral("method"), QStringLiteral("XPath"), true);
    tools.GetAttrString(searchNode, QStringLiteral("pattern"), QString(), true);
    DomElement onResult = ChildElement(search, kOnResult, true);
    tools.GetAttrString(onResult, kType, QStringLiteral("show"), true);
    const QString idref = tools.GetAttrString(onResult, kIdref, QString(), true);
    // A link that GetProcedure cannot resolve is emptied while the type stays as it is;
    // NormalizeTools, by contrast, also turns "execute" into "show".
    if (!idref.isEmpty() && GetProcedure(idref).isNull())
        tools.SetAttribute(onResult, kIdref, QString());
    return id;
}

QString ManagerTools::DuplicateSearch(const QString& id, const QString& newName)
{
    const DomElement search = GetSearch(id);
    if (search.isNull())
        return QString();
    DomElement copy = AppendCopy(search, search.parentNode());
    if (copy.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(copy, kName, newName);
    // The copy carries the id of its source until this is replaced, and GetSearch could not tell
    // the two apart by it.
    const QString newId = NewSearchId();
    tools.SetAttribute(copy, kId, newId);
    return newId;
}

void ManagerTools::RemoveSearch(const QString& id)
{
    const DomElement search = GetSearch(id);
    if (!search.isNull())
        Tools().RemoveChild(search.parentNode(), search);
}

// folderId is written only on success. An unknown search, a path already listed or a failed append
// returns false and leaves it alone.
bool ManagerTools::AddSearchFolder(const QString& id, const QString& path, QString& folderId)
{
    const DomElement location = GetSearchChild(id, kLocation);
    if (location.isNull())
        return false;
    const QString pathName = QStringLiteral("path");
    for (DomNode c = location.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kFolder))
            continue;
        bool found = false;
        // getAttribute has to run first, since it sets found. The flag keeps a folder without a
        // path attribute from counting as a duplicate of an empty path. The comparison is exact,
        // so "C:\Data" and "c:\data" are two folders.
        if (c.toElement().getAttribute(pathName, &found) == path && found)
            return false;
    }
    DomElement folder = AppendNewElement(location, kFolder);
    if (folder.isNull())
        return false;
    XmlTools& tools = Tools();
    tools.SetAttribute(folder, pathName, path);
    folderId = NewFolderId();
    tools.SetAttribute(folder, kId, folderId);
    return true;
}

void ManagerTools::RemoveSearchFolder(const QString& id, const QString& folderId)
{
    // The lookup is narrowed to one search first, so a folder id has to be unique only within its
    // own location.
    const DomElement search = GetSearch(id);
    const DomElement folder = FindChildById(ChildElement(search, kLocation, false), kFolder, folderId);
    if (!folder.isNull())
        Tools().RemoveChild(folder.parentNode(), folder);
}

QString ManagerTools::NewSearchId()
{
    // The counter is raised before it is used: after "s4" comes "s5". Removing a search does not
    // lower it, so the number is not handed out again.
    return QStringLiteral("s") + QString::number(++m_searchCounter);
}

QString ManagerTools::NewFolderId()
{
    return QStringLiteral("l") + QString::number(++m_folderCounter);
}

// ---- the search engine

void ManagerTools::RunSearch(const QString& queryId, const DomNode& startNode)
{
    // This call and the other ones made through m_search need the engine object to exist already.
    m_search->RunSearch(queryId, startNode);
}

ManagerTools::DomElement ManagerTools::SearchResultsRoot()
{
    return m_search->SearchResultsRoot();
}

bool ManagerTools::JumpToSearchResult(int index, DomElement& hit)
{
    return m_search->JumpToSearchResult(index, hit);
}

void ManagerTools::GetSearchOnResult(const DomElement& query, QString& type, QString& idref)
{
    m_search->GetSearchOnResult(query, type, idref);
}

void ManagerTools::GetSearchLocationType(const DomElement& query, QString& type)
{
    m_search->GetSearchLocationType(query, type);
}

QString ManagerTools::EscapeRegExpText(const QString& text, bool wholeWord)
{
    // The two escaping helpers are static in the engine and work without m_search.
    return SearchEngine::EscapeRegExpText(text, wholeWord);
}

QString ManagerTools::EscapeReplacementText(const QString& text)
{
    return SearchEngine::EscapeReplacementText(text);
}

void ManagerTools::StepProgress()
{
    m_search->StepProgress();
}
