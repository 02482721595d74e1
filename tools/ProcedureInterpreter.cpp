/*
 * Carries out the operations of a procedure on one node, each change being made by a command
 * object. Apply walks the operation elements, selects a target for each and calls the method for
 * it. The text operations only compute a new text into the Step, which ApplyNewText then writes as
 * a value or hands to Rename; the others build and run their commands themselves. Some commands
 * put a new node in place of the processed one, and the reference held by Apply is then moved to
 * it so that later operations continue there. Problems meant for the user pile up over several
 * calls until they are cleared.
 */
#include "tools/ProcedureInterpreter.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/ResourceStrings.h"
#include "document/CmdInsertNode.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetElementTypeName.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "platform/xml/DomError.h"
#include "platform/xml/xpath/engine.h"
#include "tools/SearchEngine.h"

using namespace qrx::xml;

namespace {

const QString kNode = QStringLiteral("node");
const QString kApplyTo = QStringLiteral("applyTo");
const QString kType = QStringLiteral("type");

// The part codes passed to XmlTools::NodeTypeHasPart.
constexpr int kValuePart = 0;
constexpr int kNamePart = 1;

QString Attribute(const DomElement& operation, const char* name)
{
    return operation.getAttribute(QString::fromLatin1(name));
}

// The user's language (ui.xml included) once the controller exists.
QString UiText(UiTextId id)
{
    return GlobalModule::gManager ? GlobalModule::gManager->GetUiText(id) : ResourceStrings::LoadResText(id);
}

bool IsWhiteSpace(QChar c)
{
    return ManagerUtil::IsWhiteSpaceCode(c.unicode());
}

// The length of the character at i: two for a surrogate pair.
qsizetype CharLength(const QString& text, qsizetype i)
{
    // A lone surrogate, or a high one at the very end of the text, counts as one.
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// The character at i through the conversion, the rest as it stands.
QString ConvertCharAt(const QString& text, qsizetype i, QString (*convert)(const QString&))
{
    // The converted piece may differ in length from the original, so the text is put together
    // again instead of being overwritten in place. The index must lie inside the text.
    const qsizetype n = CharLength(text, i);
    return text.left(i) + convert(text.mid(i, n)) + text.mid(i + n);
}

} // namespace

XmlTools& ProcedureInterpreter::Tools() const
{
    return DocumentGlobals::Tools();
}

// Resets the per-call state but not m_problems, so a caller can run many nodes and read the
// messages once.
bool ProcedureInterpreter::Apply(const DomElement& operations, DomNode& node, Document* document)
{
    m_document = document;
    m_changed = false;
    m_cancelled = false;
    if (operations.isNull() || node.isNull())
        return false;
    const QString kMethod = QStringLiteral("method");
    DomNode op = XmlTools::GetFirstChildElement(operations);
    while (!op.isNull() && !node.isNull() && !m_cancelled) {
        // An earlier operation removed or replaced the node: nothing more
        // applies to it.
        if (node.nodeType() == DomNodeType::Attribute ? node.toAttribute().ownerElement().isNull()
                                                      : node.parentNode().isNull())
            break;
        Step step;
        step.operation = op.toElement();
        const QString method = step.operation.getAttribute(kMethod);
        // A "break" ends the list as soon as its expression selects something. With node="@done",
        // a node that has that attribute gets none of the operations that follow, while others
        // carry on.
        if (method == QLatin1String("break")) {
            if (!SelectByAttribute(node, step.operation, "node").isNull())
                break;
        } else {
            step.target = SelectByAttribute(node, step.operation, "node");
            // Must be noted before the operation runs: afterwards the target may have been
            // replaced, and Rename and SetAttribute could no longer tell that it was the processed
            // node.
            step.targetIsProcessed = step.target == node;
            if (!step.target.isNull()) {
                // Descendants go too unless the operation says otherwise. A method name that
                // matches no branch of this chain changes nothing.
                if (method == QLatin1String("remove"))
                    Remove(step.target, Tools().GetAttrBoolean(step.operation, QStringLiteral("descendant"), true));
                else if (method == QLatin1String("copy"))
                    Copy(step, node);
                else if (method == QLatin1String("substitute"))
                    Substitute(step);
                else if (method == QLatin1String("replaceRegExp"))
                    ReplaceRegExp(step, node);
                else if (method == QLatin1String("setAttribute"))
                    SetAttribute(step, node);
                else if (method == QLatin1String("addElement"))
                    AddElement(step);
                else if (method == QLatin1String("addText"))
                    AddText(step, node);
                else if (method == QLatin1String("case"))
                    ChangeCase(step);
                else if (method == QLatin1String("textFilter"))
                    FilterText(step);
                // The flag is needed because an empty newText is a valid result, such as a
                // substitution that deletes everything; it cannot stand for "no result".
                if (step.hasNewText)
                    ApplyNewText(step, node);
            }
        }
        op = op.nextSibling();
        while (!op.isNull() && op.nodeType() != DomNodeType::Element)
            op = op.nextSibling();
    }
    // Changes made before a cancellation still count, so the result can be true for a list that
    // was cut short.
    return m_changed;
}

// ---- targets and commands

ProcedureInterpreter::DomNode ProcedureInterpreter::Select(const DomNode& context, const QString& expression)
{
    // "." is the context node itself; most operations use it, and it needs no
    // trip through the expression engine.
    if (expression == QLatin1String("."))
        return context;
    XmlTools& tools = Tools();
    DomNode hit;
    if (xpath::continueHook()) {
        // Inside work that watches its selections already (a search): its watch answers.
        hit = tools.SelectSingleNode(context, expression);
    } else {
        const SelectionWatch watch(context);
        hit = tools.SelectSingleNode(context, expression);
    }
    // A null hit alone is no reason to stop, as it may mean no match or a bad expression. Only an
    // aborted selection ends the whole list. The state must be read right after the selection,
    // before another call on the same tools object overwrites it.
    if (hit.isNull() && !tools.LastSucceeded() && tools.LastErrorNumber() == hr::E_ABORT)
        m_cancelled = true;
    return hit;
}

ProcedureInterpreter::DomNode
ProcedureInterpreter::SelectByAttribute(const DomNode& context, const DomElement& operation, const char* attribute)
{
    return Select(context, Attribute(operation, attribute));
}

// The single gateway for commands. A DomError is recorded and becomes false, so callers need only
// test the result, and no exception from a command ends the procedure.
bool ProcedureInterpreter::Run(const std::shared_ptr<CommandInterface>& command)
{
    bool ok = false;
    try {
        ok = m_document ? m_document->ExecuteCommand(command) : command->Execute();
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        ok = false;
    }
    return ok;
}

bool ProcedureInterpreter::Remove(const DomNode& target, bool withDescendants)
{
    bool ok = false;
    if (target.nodeType() == DomNodeType::Attribute) {
        auto command = std::make_shared<CmdRemoveAttribute>();
        command->OldAttribute = target.toAttribute();
        // The owner is looked up before the command runs, while the attribute still belongs to it.
        command->ElementNode = Tools().GetParentElement(target);
        ok = Run(command);
    } else {
        auto command = std::make_shared<CmdRemoveNode>();
        command->SetTargetNode(target);
        command->SetMode(withDescendants ? 0 : 1);
        ok = Run(command);
    }
    // Joined with the old value so that a failed removal does not wipe out an earlier change.
    m_changed = m_changed || ok;
    return ok;
}

void ProcedureInterpreter::Copy(Step& step, const DomNode& processed)
{
    XmlTools& tools = Tools();
    const DomNode& source = step.target;
    // The destination is selected from the processed node, not from the source, so both
    // expressions of the operation share one starting point.
    const DomNode destination = SelectByAttribute(processed, step.operation, "dest");
    if (destination.isNull() || destination == source)
        return;
    const bool withDescendants = tools.GetAttrBoolean(step.operation, QStringLiteral("descendant"), true);
    const bool move = tools.GetAttrBoolean(step.operation, QStringLiteral("move"), false);

    // An attribute has no position among children, so addNodeLocation plays no part here: the
    // destination must be an element, and the copy is set on it.
    if (source.nodeType() == DomNodeType::Attribute) {
        if (destination.nodeType() != DomNodeType::Element)
            return;
        const QString uri = source.namespaceURI();
        DomAttribute copy = tools.CreateAttribute(source.nodeName(), uri, !uri.isEmpty());
        if (copy.isNull())
            return;
        try {
            copy.setValue(source.toAttribute().value());
        } catch (const DomError& e) {
            tools.RecordDomError(e);
            return;
        }
        auto set = std::make_shared<CmdSetAttribute>();
        set->ElementNode = destination.toElement();
        set->NewAttribute = copy;
        if (!Run(set))
            return;
        m_changed = true;
        // The source goes only after the copy has been set. If that command fails, the method has
        // already returned and nothing is lost.
        if (move)
            Remove(source, true);
        return;
    }

    DomNode clone;
    try {
        clone = source.cloneNode(withDescendants);
    } catch (const DomError& e) {
        tools.RecordDomError(e);
        return;
    }
    // The same order as for attributes: when the insertion is refused, && stops the evaluation and
    // the source stays in place.
    if (InsertRelative(step.operation, destination, clone) && move)
        Remove(source, true);
}

// ---- text changes

bool ProcedureInterpreter::ReadText(Step& step, QString& text) const
{
    // Besides reading the text, this stores the choice between name and value in the step, and
    // ApplyNewText relies on it later. Anything other than "name" means the value.
    step.applyToName = Attribute(step.operation, "applyTo") == QLatin1String("name");
    const int part = step.applyToName ? kNamePart : kValuePart;
    // An element has a name but no value, so an operation on it without applyTo="name" ends here.
    if (!XmlTools::NodeTypeHasPart(step.target.nodeType(), part))
        return false;
    text = step.applyToName ? step.target.nodeName() : step.target.nodeValue();
    return true;
}

void ProcedureInterpreter::Substitute(Step& step)
{
    QString text;
    if (!ReadText(step, text))
        return;
    XmlTools& tools = Tools();
    const bool word = tools.GetAttrBoolean(step.operation, QStringLiteral("word"), true);
    const bool ignoreCase = tools.GetAttrBoolean(step.operation, QStringLiteral("IC"), true);
    const QString pattern = Attribute(step.operation, "pattern");
    const QString replacement = Attribute(step.operation, "replace");
    // An empty pattern finds nothing: as a whole word it would match every
    // word boundary and scatter the replacement through the text.
    if (pattern.isEmpty())
        return;
    if (word) {
        bool ok = false;
        // Both texts are escaped because the user typed them as plain text: a "$1" in the
        // replacement is inserted as those two characters. Case is handled by the flag, and true
        // asks for all occurrences.
        const QString result = RegExpReplace(SearchEngine::EscapeRegExpText(pattern, true), true, ignoreCase, false,
                                             text, SearchEngine::EscapeReplacementText(replacement), ok);
        if (!ok)
            return;
        step.newText = result;
    } else {
        step.newText = text;
        // Replaces inside words as well. With "cat" and "dog", the text "concat cat" becomes
        // "condog dog" here, but "concat dog" as a whole word.
        step.newText.replace(pattern, replacement, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    step.hasNewText = true;
}

// The text is taken from matchNode and the result goes to the target, which may be a different
// node. One attribute can thus be filled from another.
void ProcedureInterpreter::ReplaceRegExp(Step& step, const DomNode& processed)
{
    // The target's own text is not needed. The call is made for its check that the target has the
    // wanted part and for the applyToName it sets.
    QString unused;
    if (!ReadText(step, unused))
        return;
    const DomNode matchNode = SelectByAttribute(processed, step.operation, "matchNode");
    if (matchNode.isNull())
        return;
    const bool matchName = Attribute(step.operation, "matchApplyTo") == QLatin1String("name");
    if (!XmlTools::NodeTypeHasPart(matchNode.nodeType(), matchName ? kNamePart : kValuePart))
        return;
    const QString input = matchName ? matchNode.nodeName() : matchNode.nodeValue();
    XmlTools& tools = Tools();
    const bool global = tools.GetAttrBoolean(step.operation, QStringLiteral("global"), true);
    const bool ignoreCase = tools.GetAttrBoolean(step.operation, QStringLiteral("IC"), true);
    const bool multiline = tools.GetAttrBoolean(step.operation, QStringLiteral("multiline"), true);
    bool ok = false;
    // Pattern and replacement go in unescaped, so groups work: "(\d+)-(\d+)" with "$2/$1" turns
    // "10-20" into "20/10". The whole input with its replacements becomes the new text, not just
    // the matched piece.
    const QString result = RegExpReplace(Attribute(step.operation, "pattern"), global, ignoreCase, multiline, input,
                                         Attribute(step.operation, "replace"), ok);
    if (!ok)
        return;
    step.newText = result;
    step.hasNewText = true;
}

QString ProcedureInterpreter::RegExpReplace(const QString& pattern, bool global, bool ignoreCase, bool multiline,
                                            const QString& text, const QString& replacement, bool& ok)
{
    // The expression object is shared by all operations, so each setting is written on every call
    // and none carries over from the one before.
    m_regExp.SetPattern(pattern);
    m_regExp.SetGlobal(global);
    m_regExp.SetIgnoreCase(ignoreCase);
    m_regExp.SetMultiline(multiline);
    // $` and $' copy the text around each match: the answer is bounded as a script's is.
    m_regExp.SetResultLimit(VbRegExp::StringSpace);
    const QString result = m_regExp.Replace(text, replacement);
    // Asked after Replace, so that errors from compiling and from running are both seen. The text
    // is returned either way, and callers must check ok before using it.
    ok = !m_regExp.HasError();
    if (!ok)
        Problem(m_regExp.ErrorDescription() + QStringLiteral(": ") + pattern);
    return result;
}

void ProcedureInterpreter::ChangeCase(Step& step)
{
    QString text;
    if (!ReadText(step, text))
        return;
    const QString type = Attribute(step.operation, "type");
    if (type == QLatin1String("lower")) {
        step.newText = ManagerUtil::ToLowerCase(text);
    } else if (type == QLatin1String("upper")) {
        step.newText = ManagerUtil::ToUpperCase(text);
    } else if (type == QLatin1String("capital")) {
        step.newText = ManagerUtil::ToTitleCase(text);
    } else if (type == QLatin1String("lowerFirst") || type == QLatin1String("upperFirst")) {
        // Both functions have the same signature, so one pointer serves the shared code below.
        auto convert = type == QLatin1String("lowerFirst") ? &ManagerUtil::ToLowerCase : &ManagerUtil::ToUpperCase;
        qsizetype first = 0;
        // Leading white space is skipped in values only, since an XML name cannot contain any. For
        // "  hello" the index stops at 2 and "upperFirst" gives "  Hello". A text of nothing but
        // white space comes back unchanged.
        if (!step.applyToName) {
            while (first < text.size() && IsWhiteSpace(text.at(first)))
                ++first;
        }
        step.newText = first < text.size() ? ConvertCharAt(text, first, convert) : text;
    } else {
        return;
    }
    step.hasNewText = true;
}

void ProcedureInterpreter::FilterText(Step& step)
{
    if (!XmlTools::NodeTypeHasPart(step.target.nodeType(), kValuePart))
        return;
    // ReadText is not used here, so the flag that ApplyNewText goes by is set directly: filters
    // work on values, never on names.
    step.applyToName = false;
    const QString text = step.target.nodeValue();
    const QString type = Attribute(step.operation, "type");
    bool ok = true;
    // After the first failure the later calls return their input untouched, so nested calls need
    // only the one check of ok at the end, and a second message is avoided.
    auto replace = [&](const char* pattern, bool global, const QString& input, const char* by) {
        if (!ok)
            return input;
        return RegExpReplace(QString::fromLatin1(pattern), global, false, false, input, QString::fromLatin1(by), ok);
    };
    QString result;
    if (type == QLatin1String("spctrim") || type == QLatin1String("spcnorm")) {
        // The inner call runs first and trims the start, then the outer one trims the end. "  a  b
        // " becomes "a  b" with "spctrim"; "spcnorm" goes on to shrink each inner run to one
        // space, giving "a b".
        result = replace("(\\s|\\u3000)+$", false, replace("^(\\s|\\u3000)+", false, text, ""), "");
        if (type == QLatin1String("spcnorm"))
            result = replace("(\\s|\\u3000)+", true, result, " ");
    } else if (type == QLatin1String("spcrmvall")) {
        result = replace("\\s|\\u3000", true, text, "");
    } else if (type == QLatin1String("jpnnorm")) {
        result = Manager::ConvertNarrowWide(text, true, true);
    } else {
        return;
    }
    if (!ok)
        return;
    step.newText = result;
    step.hasNewText = true;
}

void ProcedureInterpreter::ApplyNewText(Step& step, DomNode& processed)
{
    if (step.applyToName) {
        Rename(step, processed);
        return;
    }
    // Compared before the command runs, because afterwards the target would already hold the new
    // text. An equal value is still written but does not count as a change.
    const bool same = step.newText == step.target.nodeValue();
    auto command = std::make_shared<CmdSetNodeValue>();
    command->XmlNode = step.target;
    command->XmlNodeValue = step.newText;
    if (Run(command) && !same)
        m_changed = true;
}

// Puts a new node with the new name in place of the old one, by a different command for each node
// type, and then passes the replacement on to Apply.
void ProcedureInterpreter::Rename(Step& step, DomNode& processed)
{
    XmlTools& tools = Tools();
    const DomNode& target = step.target;
    const QString& name = step.newText;
    const bool same = name == target.nodeName();
    const DomNodeType type = target.nodeType();
    if (type == DomNodeType::Entity)
        return;
    // Elements and attributes may carry one namespace prefix and so need a QName, while other
    // nodes need only a Name. "a:b:c" is a Name but not a QName.
    const bool valid = type == DomNodeType::Element || type == DomNodeType::Attribute ? XmlTools::IsQName(name)
                                                                                      : XmlTools::IsName(name);
    if (!valid) {
        Problem(UiText(UiTextId::NotRenamedIsNotAValid).arg(name, target.nodeName()));
        return;
    }

    DomNode replacement;
    bool ok = false;
    if (type == DomNodeType::Element) {
        auto command = std::make_shared<CmdSetElementTypeName>();
        command->ElementNode = target.toElement();
        command->XMLDOMNodeName = name;
        ok = Run(command);
        // Fetched after the run, since the command is what produces the new element.
        replacement = command->NewElement();
    } else if (type == DomNodeType::Attribute) {
        const DomElement owner = tools.GetParentElement(target);
        // Created in the context of its owner, because a prefix in the new name has to be resolved
        // against the declarations in force there.
        DomAttribute renamed = tools.CreateAttributeNs(name, QString(), owner);
        if (renamed.isNull()) {
            Problem(UiText(UiTextId::NotRenamedThePrefixOfIs).arg(name, target.nodeName()));
            return;
        }
        try {
            // The new attribute starts without a value, so the old one has to be carried over
            // before the exchange.
            renamed.setValue(target.toAttribute().value());
        } catch (const DomError& e) {
            tools.RecordDomError(e);
            return;
        }
        auto command = std::make_shared<CmdReplaceAttribute>();
        command->OldAttribute = target.toAttribute();
        command->NewAttribute = renamed;
        command->ElementNode = owner;
        ok = Run(command);
        replacement = command->NewAttribute;
    } else {
        DomNode renamed;
        // Whatever is neither an element, an attribute nor an entity reference is rebuilt as a
        // processing instruction, with the old value as its data.
        const bool made = type == DomNodeType::EntityReference
                              ? tools.CreateEntityReference(name, renamed)
                              : tools.CreateProcessingInstruction(name, target.nodeValue(), renamed);
        if (!made) {
            Problem(UiText(UiTextId::NotRenamedTo).arg(name, tools.LastErrorDescription()));
            return;
        }
        auto command = std::make_shared<CmdReplaceNode>();
        command->SetOldNode(target);
        command->SetNewNode(renamed);
        ok = Run(command);
        replacement = command->NewNode();
    }
    if (!ok)
        return;
    if (!same)
        m_changed = true;
    // Without this, Apply would find its node detached from the tree on the next round and end the
    // list. A replacement for some other target must not redirect it.
    if (step.targetIsProcessed && !replacement.isNull())
        processed = replacement;
}

// ---- new attributes and nodes

void ProcedureInterpreter::SetAttribute(Step& step, DomNode& processed)
{
    if (step.target.nodeType() != DomNodeType::Element)
        return;
    XmlTools& tools = Tools();
    // Kept apart from the command's own ElementNode, which may point to another element after the
    // run; the comparison at the end depends on that.
    const DomElement element = step.target.toElement();
    const QString name = Attribute(step.operation, "nodeName");
    if (!XmlTools::IsQName(name)) {
        // An empty name is skipped silently, and only a name that is there but invalid is
        // reported. AddElement does the same.
        if (!name.isEmpty())
            Problem(UiText(UiTextId::NoAttributeSetIsNotA).arg(name));
        return;
    }
    DomAttribute attribute = tools.CreateAttributeNs(name, QString(), element);
    if (attribute.isNull())
        return;
    try {
        attribute.setValue(Attribute(step.operation, "nodeValue"));
    } catch (const DomError& e) {
        tools.RecordDomError(e);
        return;
    }
    auto command = std::make_shared<CmdSetAttribute>();
    command->ElementNode = element;
    command->NewAttribute = attribute;
    if (!Run(command))
        return;
    m_changed = true;
    // A namespace declaration rebuilds the element; the rebuilt one is what
    // the following operations act on.
    if (step.targetIsProcessed && !command->ElementNode.isNull() && command->ElementNode != element)
        processed = command->ElementNode;
}

// Builds the element, with its optional attribute, completely outside the tree and then inserts
// it, so a single command covers both.
void ProcedureInterpreter::AddElement(Step& step)
{
    XmlTools& tools = Tools();
    const QString name = Attribute(step.operation, "nodeName");
    const QString uri = Attribute(step.operation, "ns");
    if (!XmlTools::IsQName(name)) {
        if (!name.isEmpty())
            Problem(UiText(UiTextId::NoElementAddedIsNotA).arg(name));
        return;
    }
    DomElement element = tools.CreateElementNs(name, uri, !uri.isEmpty());
    if (element.isNull())
        return;
    const QString attributeName = Attribute(step.operation, "attName");
    if (!attributeName.isEmpty()) {
        // AnalyzeName leaves its findings in the tools object, so AttributeIsXmlns must be read
        // before another name is analysed. A namespace declaration is not set here, but the
        // element is still added.
        tools.AnalyzeName(attributeName);
        if (!tools.AttributeIsXmlns) {
            DomAttribute attribute = tools.CreateAttributeNs(attributeName, QString(), element);
            if (!attribute.isNull()) {
                try {
                    attribute.setValue(Attribute(step.operation, "attValue"));
                    DomElement rebuilt;
                    bool inPlace = true;
                    // Setting the attribute may yield a rebuilt element instead of altering this
                    // one. In that case the rebuilt one has to be inserted, or the attribute would
                    // be missing.
                    if (tools.SetAttributeNs(element, attribute, rebuilt, inPlace) && !inPlace && !rebuilt.isNull())
                        element = rebuilt;
                } catch (const DomError& e) {
                    tools.RecordDomError(e);
                }
            }
        }
    }
    // Reached even when the attribute could not be made or set: the element is then added without
    // it.
    InsertRelative(step.operation, step.target, element);
}

void ProcedureInterpreter::AddText(Step& step, const DomNode& processed)
{
    const QString source = Attribute(step.operation, "source");
    QString text;
    if (source == QLatin1String("literal")) {
        text = Attribute(step.operation, "nodeValue");
    } else {
        // Any source other than "literal" and "xpath" means the processed node itself. matchNode
        // is resolved from the processed node as well, while the text is inserted relative to the
        // target.
        const DomNode from =
            source == QLatin1String("xpath") ? SelectByAttribute(processed, step.operation, "matchNode") : processed;
        // A node without a value (an element, a document) gives no text to add.
        if (!from.isNull() && !XmlTools::NodeTypeHasPart(from.nodeType(), kValuePart))
            return;
        // An expression that selects nothing still leads to a text node, an empty one.
        text = from.isNull() ? QString() : from.nodeValue();
    }
    DomNode node;
    if (!Tools().CreateTextNode(text, node))
        return;
    InsertRelative(step.operation, step.target, node);
}

bool ProcedureInterpreter::InsertRelative(const DomElement& operation, const DomNode& reference, const DomNode& newNode)
{
    // For the children a and b of one parent, with a as the reference: "append" puts the new node
    // after b, "insert" before a, and "appendChild" inside a as its last child. Other values leave
    // the parent null for the check below.
    const QString location = Attribute(operation, "addNodeLocation");
    DomNode parent, before;
    if (location == QLatin1String("append")) {
        parent = reference.parentNode();
    } else if (location == QLatin1String("insert")) {
        parent = reference.parentNode();
        before = reference;
    } else if (location == QLatin1String("appendChild")) {
        parent = reference;
    }
    // Tested before a command is made, so a refused place never reaches the document's undo list.
    if (!XmlTools::CanInsertNode(parent, newNode))
        return false;
    auto command = std::make_shared<CmdInsertNode>();
    command->SetParentNode(parent);
    command->SetReferenceNode(before);
    command->SetNewNode(newNode);
    if (!Run(command))
        return false;
    m_changed = true;
    return true;
}

void ProcedureInterpreter::Problem(const QString& message)
{
    // A bad pattern applied to a thousand nodes gives the same message each time; it is listed
    // once.
    if (!m_problems.contains(message))
        m_problems << message;
}
