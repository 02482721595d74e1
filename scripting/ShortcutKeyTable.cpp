/*
 * Keeps shortcut bindings in order, with an index from id to list position for lookups, and reads
 * and writes them as XML. Each change to the list has to keep the index in step, and an entry's id
 * must not change while it is in the table. Loading puts the bindings first and then derives the
 * prefix entries, which mark the beginnings of longer sequences; saving leaves those out.
 */
#include "scripting/ShortcutKeyTable.h"

#include "core/SettingsXml.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomError.h"

#include <QSet>

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

ShortcutKeyTable::Entry ShortcutKeyTable::Find(const QString& id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.constEnd() ? Entry() : m_entries.at(it.value());
}

void ShortcutKeyTable::Put(Entry entry)
{
    if (!entry)
        return;
    const auto it = m_index.constFind(entry->Id());
    if (it != m_index.constEnd()) {
        // The replacement takes the old entry's place, so order and index stay valid.
        m_entries[it.value()] = std::move(entry);
        return;
    }
    // The size before the append is the new entry's position, and the id is read while the pointer
    // is still held.
    m_index.insert(entry->Id(), m_entries.size());
    m_entries.append(std::move(entry));
}

bool ShortcutKeyTable::Remove(const QString& id)
{
    const auto it = m_index.constFind(id);
    if (it == m_index.constEnd())
        return false;
    // Copied out because erasing ends the iterator's validity.
    const qsizetype at = it.value();
    m_index.erase(it);
    m_entries.removeAt(at);
    // Only entries behind the gap have moved: after removing position 1 of four, the old 2 and 3
    // become 1 and 2.
    Reindex(at);
    return true;
}

void ShortcutKeyTable::Clear()
{
    m_entries.clear();
    m_index.clear();
}

void ShortcutKeyTable::Reindex(qsizetype from)
{
    for (qsizetype i = from; i < m_entries.size(); ++i)
        m_index[m_entries[i]->Id()] = i;
}

void ShortcutKeyTable::DerivePrefixBindings()
{
    // One pass drops the old prefix entries (rescanning from the start after
    // each removal would be quadratic).
    QList<Entry> bindings;
    bindings.reserve(m_entries.size());
    for (Entry& entry : m_entries) {
        if (!entry->NonTerminal())
            bindings.append(std::move(entry));
    }
    m_entries = std::move(bindings);
    m_index.clear();
    Reindex(0);

    // Collected apart, since Put appends to m_entries, which the loop is still walking.
    QList<Entry> candidates;
    QSet<QString> seen;
    for (const Entry& binding : std::as_const(m_entries)) {
        const ShortcutKeyInputs& inputs = binding->Inputs();
        ShortcutKeyInputs prefix;
        // The last key is left out: A,B,C gives the prefixes A and A,B, and a single key gives
        // none.
        for (int j = 1; j < inputs.Count(); ++j) {
            prefix.Add(inputs.Item(j)->Clone());
            auto candidate = std::make_shared<InputAndCommand>();
            candidate->Window = binding->Window;
            candidate->SetInputs(prefix.Clone());
            candidate->SetNonTerminal(true);
            candidate->Refresh();
            // Ctrl+K,Ctrl+C and Ctrl+K,Ctrl+X in one window share the prefix Ctrl+K, which needs
            // one entry.
            if (seen.contains(candidate->Id()))
                continue;
            seen.insert(candidate->Id());
            candidates.append(std::move(candidate));
        }
    }
    // A binding that holds a prefix's key stays a binding.
    for (Entry& candidate : candidates) {
        if (!m_index.contains(candidate->Id()))
            Put(std::move(candidate));
    }
}

bool ShortcutKeyTable::Load(const DomDocument& document)
{
    m_droppedKeys.clear();
    try {
        const DomElement root = document.documentElement();
        if (root.isNull() || root.nodeName() != QLatin1String("keyboard"))
            return false;
        // Bindings already in the table stay, and one whose id is read again is replaced; within
        // the file the last of equal ids wins.
        for (DomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (node.nodeType() != DomNodeType::Element || node.nodeName() != QLatin1String("shortcutkey"))
                continue;
            const DomElement element = node.toElement();
            const QString key = element.getAttribute(QStringLiteral("key"));
            // Prefix entries are derived, never read: one in the file would
            // replace the binding that holds its key.
            if (SettingsXml::ParseBoolean(element.getAttribute(QStringLiteral("nonTerminal"))).value_or(false))
                continue;
            ShortcutKeyInputs inputs;
            if (!inputs.Parse(key)) {
                m_droppedKeys.append(key);
                continue;
            }
            auto binding = std::make_shared<InputAndCommand>();
            binding->Window = element.getAttribute(QStringLiteral("window"));
            binding->SetInputs(inputs);
            binding->SetPackageId(element.getAttribute(QStringLiteral("package")));
            binding->SetJobId(element.getAttribute(QStringLiteral("job")));
            binding->Refresh();
            Put(std::move(binding));
        }
    } catch (const qrx::xml::DomError&) {
        // A document that cannot be walked reads as a foreign file.
        return false;
    }
    // Run last, when the bindings are all known, so that no prefix takes the key of a binding read
    // later.
    DerivePrefixBindings();
    return true;
}

void ShortcutKeyTable::Save(DomDocument& document) const
{
    // An XML document has one root element, so the old content goes before the new is added.
    while (!document.firstChild().isNull())
        document.removeChild(document.firstChild());
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-16\"")));
    DomElement root = document.createElement(QStringLiteral("keyboard"));
    document.appendChild(root);
    for (const Entry& entry : m_entries) {
        if (entry->NonTerminal())
            continue;
        DomElement element = document.createElement(QStringLiteral("shortcutkey"));
        element.setAttribute(QStringLiteral("window"), entry->Window);
        // Written as the number pairs that Parse reads, not as the index text.
        element.setAttribute(QStringLiteral("key"), entry->Inputs().Format());
        element.setAttribute(QStringLiteral("NonTerminal"), QStringLiteral("0"));
        element.setAttribute(QStringLiteral("package"), entry->PackageId());
        element.setAttribute(QStringLiteral("job"), entry->JobId());
        root.appendChild(element);
    }
}
