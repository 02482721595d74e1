#pragma once

#include "platform/regex/VbRegExp.h"
#include "platform/xml/DomDocument.h"

#include <QString>
#include <QStringList>

#include <memory>

class CommandInterface;
class Document;
class XmlTools;

// Applies the operations of a procedure, in their stored order, to one node.
// Every change is one command of the document model: through the document's
// undo list for an open document, executed directly on a file's DOM
// otherwise. An operation that cannot act (no target, a bad expression, a
// node without the part to change, a refused insertion) changes nothing and
// the next one follows; the ones that were refused for a reason the user can
// mend (an invalid name, a pattern that does not compile or runs away) are
// written down in Problems().
class ProcedureInterpreter
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;

    // `operations` is a procedure's step list; `node` is the processed node,
    // replaced when an operation renames it. With a document every command
    // goes through its undo list. True when some command changed the tree.
    bool Apply(const DomElement& operations, DomNode& node, Document* document);

    const QStringList& Problems() const { return m_problems; }
    void ClearProblems() { m_problems.clear(); }

private:
    // What one operation works on.
    struct Step
    {
        DomElement operation;
        DomNode target;
        bool targetIsProcessed = false;
        bool applyToName = false;
        bool hasNewText = false;
        QString newText;
    };

    XmlTools& Tools() const;
    DomNode Select(const DomNode& context, const QString& expression);
    DomNode SelectByAttribute(const DomNode& context, const DomElement& operation, const char* attribute);
    bool Run(const std::shared_ptr<CommandInterface>& command);
    bool Remove(const DomNode& target, bool withDescendants);
    void Copy(Step& step, const DomNode& processed);
    void Substitute(Step& step);
    void ReplaceRegExp(Step& step, const DomNode& processed);
    void SetAttribute(Step& step, DomNode& processed);
    void AddElement(Step& step);
    void AddText(Step& step, const DomNode& processed);
    void ChangeCase(Step& step);
    void FilterText(Step& step);
    // Inserts the new node relative to the reference by `addNodeLocation`;
    // false when the place is refused or the command fails.
    bool InsertRelative(const DomElement& operation, const DomNode& reference, const DomNode& newNode);
    bool ReadText(Step& step, QString& text) const;
    void ApplyNewText(Step& step, DomNode& processed);
    void Rename(Step& step, DomNode& processed);
    QString RegExpReplace(const QString& pattern, bool global, bool ignoreCase, bool multiline, const QString& text,
                          const QString& replacement, bool& ok);
    void Problem(const QString& message);

    Document* m_document = nullptr;
    bool m_changed = false;
    // A selection was cancelled from the please-wait window: no further operation runs.
    bool m_cancelled = false;
    VbRegExp m_regExp;
    QStringList m_problems;
};
