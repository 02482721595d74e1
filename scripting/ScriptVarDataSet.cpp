/*
 * Holds script variables by namespace and moves them between memory and an XML file. Loading
 * parses the file and walks its elements into Store, which creates namespaces as needed; SetValue
 * reaches the same Store, but only after checking that XML can hold the texts. Saving builds a
 * fresh document from the whole store and writes it to the path, which must be set before loading
 * or saving. ReadValue and AppendValue are a pair: the pieces one writes must stay joinable by the
 * other.
 */
#include "scripting/ScriptVarDataSet.h"

#include "platform/xml/XmlNames.h"

using namespace qrx::xml;

namespace {

bool IsElementNamed(const DomNode& n, const char* name)
{
    return n.nodeType() == DomNodeType::Element && n.nodeName() == QLatin1String(name);
}

bool IsText(const DomNode& n)
{
    return n.nodeType() == DomNodeType::Text || n.nodeType() == DomNodeType::CDataSection;
}

// The value of a variable: its text and CDATA children from the first on,
// joined; none when its first child is neither.
bool ReadValue(const DomNode& element, QString& value)
{
    // An element without text at its start gives no variable at all, rather than an empty one; the
    // loop ends at the first child of another kind, so text after that is not read.
    DomNode c = element.firstChild();
    if (c.isNull() || !IsText(c))
        return false;
    value.clear();
    for (; !c.isNull() && IsText(c); c = c.nextSibling())
        value += c.nodeValue();
    return true;
}

// Appends the value as CDATA sections, cut after "]]" where ">" follows and
// with each carriage return as a text node of its own. At least one section,
// also for "".
bool AppendValue(DomDocument& doc, DomElement& element, const QString& value)
{
    bool hasReturn = false;
    QString section;
    // Emptying the section after each append keeps the "]]" test from looking across a cut.
    auto flush = [&] {
        element.appendChild(doc.createCDATASection(section));
        section.clear();
    };
    // For "a]]>b" the cut falls before ">", giving the sections "a]]" and ">b"; for "a", a return
    // and "b" it gives a section, a text node and a section, and the result is true.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\r')) {
            if (!section.isEmpty())
                flush();
            element.appendChild(doc.createTextNode(QStringLiteral("\r")));
            hasReturn = true;
            continue;
        }
        if (c == QLatin1Char('>') && section.endsWith(QLatin1String("]]")))
            flush();
        section += c;
    }
    // With no child at all, ReadValue would report no value, so "" still gets an empty section; a
    // value of one return already has its text node and gets none.
    if (!section.isEmpty() || !element.hasChildNodes())
        flush();
    return hasReturn;
}

} // namespace

void ScriptVarDataSet::Load()
{
    if (m_filePath.isEmpty())
        return;
    // Nothing external is fetched or validated: the file is the user's data.
    DomDocument doc = DomDocument::create();
    doc.setResolveExternals(false);
    doc.setValidateOnParse(false);
    doc.setPreserveWhiteSpace(false);
    try {
        if (!doc.load(m_filePath))
            return;
    } catch (const DomError&) {
        return; // an unreadable store is an empty one
    }
    Read(doc);
}

// Adds to the store without clearing it: a variable that is already there, or appears twice in the
// document, ends with the text read last.
void ScriptVarDataSet::Read(const DomDocument& document)
{
    const DomElement root = document.documentElement();
    if (root.isNull())
        return;
    for (DomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!IsElementNamed(n, "namespace"))
            continue;
        const QString ns = n.toElement().getAttribute(QStringLiteral("name"));
        for (DomNode v = n.firstChild(); !v.isNull(); v = v.nextSibling()) {
            if (!IsElementNamed(v, "varString"))
                continue;
            QString value;
            if (ReadValue(v, value))
                Store(ns, v.toElement().getAttribute(QStringLiteral("name")), value);
        }
    }
}

bool ScriptVarDataSet::SetValue(const QString& nameSpace, const QString& name, const QString& value, QString* error)
{
    // All three texts are checked before Store runs, and the first that fails is named in the
    // message.
    const char* what = !names::isXmlText(nameSpace) ? "namespace name"
                       : !names::isXmlText(name)    ? "variable name"
                       : !names::isXmlText(value)   ? "value"
                                                    : nullptr;
    if (what) {
        if (error)
            *error = QStringLiteral("The %1 holds a character that XML cannot hold.").arg(QLatin1String(what));
        return false;
    }
    Store(nameSpace, name, value);
    return true;
}

void ScriptVarDataSet::Store(const QString& nameSpace, const QString& name, const QString& value)
{
    std::shared_ptr<ScriptVarDataNs> ns;
    if (!FindNamespace(nameSpace, ns)) {
        ns = std::make_shared<ScriptVarDataNs>(nameSpace);
        m_namespaces.Add(nameSpace, ns);
    }
    ns->SetValue(name, value);
}

QString ScriptVarDataSet::GetValue(const QString& nameSpace, const QString& name) const
{
    std::shared_ptr<ScriptVarDataNs> ns;
    return FindNamespace(nameSpace, ns) ? ns->GetValue(name) : QString();
}

bool ScriptVarDataSet::FindNamespace(const QString& nameSpace, std::shared_ptr<ScriptVarDataNs>& found) const
{
    if (!m_namespaces.Exists(nameSpace))
        return false;
    // The pointer is shared, not a copy of the namespace, so what Store sets through it lands in
    // the store.
    found = m_namespaces.Item(nameSpace);
    return true;
}

DomDocument ScriptVarDataSet::ToDocument() const
{
    DomDocument doc = DomDocument::create();
    // The declaration must come before the root element.
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-16\"")));
    DomElement root = doc.createElement(QStringLiteral("scriptData"));
    doc.appendChild(root);
    for (int i = 0; i < m_namespaces.Count(); ++i) {
        const ScriptVarDataNs& ns = *m_namespaces.ItemAt(i);
        DomElement nsElement = doc.createElement(QStringLiteral("namespace"));
        nsElement.setAttribute(QStringLiteral("name"), ns.Name);
        root.appendChild(nsElement);
        for (int j = 0; j < ns.Variables().Count(); ++j) {
            const ScriptVarData v = ns.Variables().ItemAt(j);
            DomElement var = doc.createElement(QStringLiteral("varString"));
            var.setAttribute(QStringLiteral("name"), v.Name);
            // A lone return is white space, which loading drops unless told.
            if (AppendValue(doc, var, v.Value))
                var.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            nsElement.appendChild(var);
        }
    }
    return doc;
}

bool ScriptVarDataSet::Save()
{
    // Cleared first, so that after a successful save no earlier reason remains.
    m_lastSaveError.clear();
    if (m_filePath.isEmpty()) {
        m_lastSaveError = QStringLiteral("No file for the script variables.");
        return false;
    }
    try {
        ToDocument().save(m_filePath);
        return true;
    } catch (const DomError& e) {
        m_lastSaveError = e.description();
        return false;
    }
}
