#pragma once

#include "document/LocationPathMode.h"
#include "document/MoveCode.h"
#include "document/RelativeStep.h"
#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>
#include <optional>

class SiblingPositions;

namespace qrx::prolog {
class XmlMonoParser;
class InputSource;
} // namespace qrx::prolog

// The editor's one XML toolkit: every subsystem creates, loads, parses, saves,
// selects and changes DOM trees through it. Wrapped DOM calls never throw: a
// refusal is caught into the last result (success flag, error number,
// description), which the caller reads right after the call. Which calls touch
// the last result on success is fixed per call and callers rely on it.
class XmlTools
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;
    using DomAttribute = qrx::xml::DomAttribute;
    using DomDocument = qrx::xml::DomDocument;
    using DomNodeList = qrx::xml::DomNodeList;
    using DomNamedNodeMap = qrx::xml::DomNamedNodeMap;
    using HResult = qrx::xml::HResult;

    static constexpr HResult ErrorFail = static_cast<HResult>(0x80004005);
    static constexpr HResult ErrorInvalidArg = static_cast<HResult>(0x80070057);
    static constexpr HResult ErrorUndefinedEntity = static_cast<HResult>(0xC00CE002);
    static constexpr HResult ErrorObjectNotFound = static_cast<HResult>(0x800C0006);

    // The folder the toolkit creates its scratch files in. It must be private to
    // this process; by default the process's private temporary folder.
    using TempFolderProvider = std::function<QString()>;

    XmlTools();
    ~XmlTools();
    XmlTools(const XmlTools&) = delete;
    XmlTools& operator=(const XmlTools&) = delete;

    // --- last result -------------------------------------------------------
    bool LastSucceeded() const { return m_succeeded; }
    HResult LastErrorNumber() const { return m_errorNumber; }
    QString LastErrorDescription() const { return m_description; }
    void SetLastSucceeded(bool value) { m_succeeded = value; }
    void SetLastErrorDescription(const QString& text) { m_description = text; }
    void ClearLastError();

    // --- documents: create, load, parse, save --------------------------------
    DomDocument CreateDomDocument(bool resolveExternals, bool validateOnParse, bool preserveWhiteSpace);
    void SetParserOptions(DomDocument& dom, bool resolveExternals, bool validateOnParse, bool preserveWhiteSpace);
    // Kind 1 is the selection language: 1 "XPath", 2 "XSLPattern".
    void SetSelectionLanguage(DomDocument& dom, int propertyKind, int language);
    DomDocument CreateDocumentWithDeclaration(const QString& version, const QString& encoding,
                                              const QString& standalone);
    // Null when the document cannot be built or loaded.
    DomDocument CreateDocumentWithDoctype(const QString& version, const QString& encoding, const QString& standalone,
                                          const QString& rootName, bool publicForm, const QString& publicId,
                                          const QString& systemId, const QString& namespaceUri);
    // Runs a step of a load that reaches only the document being loaded (another
    // thread may do the work); its result, false when it was cancelled.
    using OffThread = std::function<bool(const std::function<bool()>& step)>;
    // Retry modes: 0 none; 1 reload with external resolution after an undefined
    // entity; 2 as 1, and repair an unreachable DTD through the entity catalog;
    // 3 reload after an undefined entity even when resolution was on. The loads of
    // the file, and the writing and load of a repaired copy, go through `offThread`
    // when given.
    bool LoadDocument(const QString& path, DomDocument& dom, bool resolveExternals, bool validateOnParse,
                      bool preserveWhiteSpace, int retryMode, const OffThread& offThread = {});
    bool ParseFragment(const QString& markup, DomNode& fragment, bool preserveWhiteSpace);
    // The same, with the entities of the document the fragment goes into: it is parsed
    // inside a wrapper carrying `context`'s DOCTYPE, its internal subset and its external
    // DTD (a relative system identifier taken from the folder of `contextPath`), loaded as
    // a document's open loads it: with `resolveExternals`, and again resolving them when
    // an entity was undefined without.
    bool ParseFragment(const QString& markup, DomNode& fragment, bool preserveWhiteSpace, const DomDocument& context,
                       const QString& contextPath, bool resolveExternals);
    bool SaveDocument(DomDocument& dom, const QString& path);
    void ResetScratchDocument();

    // DOCTYPE repair through the entity catalog (document/XmlToolsDoctypeRepair.cpp):
    // loads a copy of the file whose system identifier the catalog replaced.
    bool LoadWithDoctypeRepair(const QString& path, DomDocument& dom, const OffThread& offThread = {});
    bool PatchDoctypeSystemId(qrx::prolog::XmlMonoParser& parser, qrx::prolog::InputSource& input);

    // Temporary files: an empty file created atomically in the private folder;
    // "" when it cannot be made. The caller deletes it.
    QString CreateTempFile();
    void SetTempFolderProvider(TempFolderProvider provider);

    // --- node factories and the XML declaration -----------------------------
    bool CreateComment(QString& text, DomNode& node, bool repair);
    bool CreateCommentNode(const QString& text, DomNode& node);
    bool CreateEntityReference(const QString& name, DomNode& node);
    bool CreateProcessingInstruction(const QString& target, const QString& data, DomNode& node);
    bool CreateCDataSection(const QString& text, DomNode& node);
    bool CreateTextNode(const QString& text, DomNode& node);
    DomNode CreateDocumentFragment();
    // Element from the scratch document: createNode in the namespace when
    // inNamespace, else createElement. Null (captured) when refused.
    DomElement CreateElement(const QString& name, const QString& namespaceUri, bool inNamespace);
    // setAttribute, captured.
    bool SetAttribute(DomElement element, const QString& name, const QString& value);

    static QString XmlDeclarationData(const QString& version, const QString& encoding, const QString& standalone);
    static QString XmlDeclarationText(const QString& version, const QString& encoding, const QString& standalone);
    bool CreateXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone,
                              DomNode& node);
    static DomNode GetXmlDeclaration(const DomDocument& document);
    DomElement ParseXmlDeclaration(const DomDocument& document);
    QString GetDeclaredEncoding(const DomDocument& document);
    bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone,
                           DomDocument& document, DomNode& newDeclaration, bool& hadOld, DomNode& oldDeclaration);

    // --- names and namespaces (document/XmlToolsNames.cpp) --------------------
    // Scope comes from the specified declaration attributes ("xmlns",
    // "xmlns:" + prefix) on a node and its element ancestors, innermost first;
    // a node's own namespace URI is only the fallback.

    // The parts of the last analysed name (AnalyzeName, CheckAttributeName).
    // Callers read them right after the call and may set the first two.
    QString NodeNamePrefix;
    QString NodeNameBase;
    bool AttributeIsGlobal = false;
    bool AttributeIsXml = false;
    bool AttributeIsXmlns = false;
    bool NameSpaceMustBeDeclared = false;
    QString NodeNameSpaceUri;
    DomAttribute XmlAttributeInConflict;
    // Lets go of what the fields above hold of the document, which is going:
    // the toolkit is shared, and a node it keeps would keep the whole document.
    void ForgetNodesOf(const DomDocument& document);

    // The question for the namespace of an undeclared element prefix: (title,
    // prompt) to the answer, "" when cancelled. The window layer installs a
    // modal input box; without one nobody is asked.
    using NamespacePrompt = std::function<QString(const QString& title, const QString& prompt)>;
    void SetNamespacePrompt(NamespacePrompt prompt);
    bool HasNamespacePrompt() const { return bool(m_namespacePrompt); }

    // The text before the first colon; the rest goes to localName.
    static QString SplitQualifiedName(const QString& name, QString& localName);
    static void GetXmlnsAttributeName(const QString& prefix, QString& declarationName, bool& isDefault);
    // Never throw: a DOM error during the walk counts as not found.
    static bool LookupNamespaceUri(const DomNode& node, const QString& prefix, QString& uri);
    static bool GetInheritedAttribute(const DomNode& node, const QString& name, QString& value);
    // A prefix that a declaration binds to the URI and that is not redeclared
    // to another URI between the declaration and the node.
    static bool LookupPrefix(const DomNode& node, QString& prefix, const QString& namespaceUri);
    // Both return NameSpaceMustBeDeclared.
    bool AnalyzeName(const QString& qualifiedName);
    bool ClassifyNamePrefix();
    // Drops from parsed markup the prefixed declarations that the target's
    // scope already makes with the same URI.
    bool RemoveRedundantNamespaceDecls(DomNode node, const DomElement& target);
    bool RemoveRedundantDeclsOfElement(DomElement element, const DomElement& target);
    DomElement CreateElementNs(const QString& qualifiedName, const QString& namespaceUri, bool writeDeclaration);
    DomElement CreateElementFromParts(const QString& prefix, const QString& localName, const QString& namespaceUri);
    DomElement CreateElementInScope(const DomNode& context, const QString& qualifiedName, bool mayAsk);
    DomAttribute CreateAttribute(const QString& name, const QString& namespaceUri, bool inNamespace);
    DomAttribute CreateAttributeNs(const QString& qualifiedName, const QString& namespaceUri,
                                   const DomElement& context);
    DomAttribute CreateAttributeFromParts(const QString& prefix, const QString& localName, const QString& namespaceUri);
    // `edited` is the attribute being renamed, or null for a new one.
    bool CheckAttributeName(const DomElement& element, const QString& qualifiedName, const DomAttribute& edited);

    // --- element rebuild for namespace changes (document/XmlToolsRebuild.cpp) --
    // A rebuild builds a new element N detached, then swaps it in for the old
    // element E as the last step: on success `element` refers to E (out of the
    // tree) and `newElement` to N; on failure the document is as it was.
    // `r` is the element being rebuilt and `s` its replacement: lookups that
    // reach r read s's attributes instead.
    bool GetInheritedAttributeInRebuild(const DomNode& node, const QString& name, QString& value, const DomElement& r,
                                        const DomElement& s);
    bool RebuildContent(const DomElement& source, DomElement target, bool copyAttributes, bool copyChildren);
    bool RebuildContentScoped(const DomElement& source, DomElement target, bool copyAttributes, bool copyChildren,
                              const DomElement& r, const DomElement& s);
    bool RenameElement(DomElement& element, const QString& newName, DomElement& newElement);
    bool RemoveAttributeNode(DomElement element, const DomAttribute& attribute);
    bool RemoveAttributeNs(DomElement& element, const DomAttribute& attribute, DomElement& newElement, bool& inPlace);
    bool SetAttributeNode(DomElement element, const DomAttribute& attribute);
    bool SetAttributeValueNs(DomElement element, const QString& name, const QString& value, bool inNamespace,
                             const QString& namespaceUri);
    bool SetAttributeNs(DomElement& element, const DomAttribute& attribute, DomElement& newElement, bool& inPlace);
    // Not captured: false leaves the last result alone.
    bool ReplaceAttributeInPlace(DomElement element, const DomAttribute& oldAttribute, const DomAttribute& newAttribute,
                                 bool& oldRemoved);
    bool RebuildElementWithout(DomElement& element, const DomAttribute& attribute, DomElement& newElement);
    bool RebuildElementWithDeclaration(DomElement& element, const DomAttribute& declaration, DomElement& newElement);
    bool ReplaceAttributeNs(DomElement& element, const DomAttribute& oldAttribute, const DomAttribute& newAttribute,
                            DomElement& newElement, bool& oldRemovedInPlace, bool& newSetInPlace);
    static DomNode CloneIf(const DomNode& node, bool clone, bool deep);

    // --- character classes (one UTF-16 unit each) and name checks ------------
    static bool IsLetter(int code);
    static bool IsCombiningChar(int code);
    static bool IsDigit(int code);
    static bool IsExtender(int code);
    static bool IsAsciiDigit(int code);
    static bool IsAsciiLetter(int code);
    static bool IsLineEnd(int code);
    static bool IsWhitespace(int code);
    static bool IsNCNameFirstChar(int code);
    static bool IsNCNameChar(int code);
    static bool IsNameFirstChar(int code);
    static bool IsNameChar(int code);
    static bool IsEncNameChar(int code);
    static bool IsVersionNumChar(int code);
    static bool IsName(const QString& text);
    static bool IsQName(const QString& text);
    static bool ParseQName(const QString& text, bool& hasPrefix);
    static bool IsValidCDataText(const QString& text);
    static bool IsValidCommentText(const QString& text);
    static bool EscapeGreaterThan(QString& text);

    // --- tree changes with error capture --------------------------------------
    DomNode InsertNode(DomNode parent, const DomNode& newNode, const DomNode& reference);
    DomNode InsertNodeOnce(DomNode parent, const DomNode& newNode, const DomNode& reference);
    bool TryInsertNode(DomNode parent, const DomNode& newNode, const DomNode& reference, DomNode& inserted);
    DomNode RemoveChild(DomNode parent, const DomNode& child);
    bool TryRemoveChild(DomNode parent, const DomNode& child, DomNode& removed);
    DomNode AppendChild(DomNode parent, const DomNode& child);
    void AppendChildren(const DomNode& source, DomNode target, bool clone);
    bool AppendTextNode(DomNode node, const QString& text);
    void RemoveElementChildrenExcept(DomNode node, const DomNode& keep);
    // Puts the element's children in its place; on any failure the tree is as
    // before. On success `element` is the detached, empty element.
    bool UnwrapElement(DomNode& element, DomNode& next);
    // `progress`, when given, is told now and then how far the expansion has come
    // (of the root element's children) and stops it by answering false: then the
    // result is false and the document half expanded.
    bool ExpandEntityReferences(const DomDocument& document,
                                const std::function<bool(qint64 done, qint64 total)>& progress = {});
    bool ExpandEntityReferencesIn(DomNode node, const std::function<bool(qint64 done, qint64 total)>& progress = {});
    void CopyAttributes(const DomElement& source, DomElement target, bool includeUnspecified, bool skipOwnPrefix,
                        bool overwrite);
    static int CountSpecifiedAttributes(const DomElement& element);
    static int CountSpecifiedInMap(const DomNamedNodeMap& map);
    static QString JoinQualifiedName(const QString& prefix, const QString& localName, bool& both);

    // --- escaping and start tags -----------------------------------------------
    // apostrophe != 0 picks "'" instead of '"' for the quote flag.
    static QString EscapeText(const QString& text, bool quote, bool hexadecimal, bool basic, bool named,
                              int apostrophe);
    // Every code point from U+0080 up becomes one hexadecimal character reference.
    static QString EscapeNonAscii(const QString& text);
    static QString GetStartTag(const DomElement& element, bool emptyElement, bool hexadecimal, bool named,
                               int apostrophe);

    // --- selection and transforms -----------------------------------------------
    DomNode SelectSingleNode(const DomNode& context, const QString& expression);
    std::optional<DomNodeList> SelectNodes(const DomNode& context, const QString& expression);
    DomNode SelectRelativeNode(const DomNode& context, const QString& expression, RelativeStep step);
    DomNode SelectSingleNodeSkippingEntityRefs(const DomNode& context, const QString& expression);
    static void RemoveEntityReferences(DomNode node);
    bool TransformNode(const DomNode& node, const DomNode& styleSheet, QString& output);
    bool TransformNodeToObject(const DomNode& node, const DomNode& styleSheet, const DomDocument& output);

    // --- location paths -----------------------------------------------------------
    QString GetLocationPath(const DomNode& node, LocationPathMode mode);
    // The same path for many nodes in a row (the hits of a search): positions
    // come from the memory, which the caller keeps for the run.
    QString GetLocationPath(const DomNode& node, LocationPathMode mode, SiblingPositions& positions);
    DomElement GetParentElement(const DomNode& node);
    DomElement GetOwnerElement(const DomNode& node, const DomElement& knownOwner);
    static DomElement GetFirstChildElement(const DomNode& node);
    // An XPath string literal for any text: quoted with '"' or "'", or built
    // with concat() when the text holds both.
    static QString XPathLiteral(const QString& text);

    // --- settings-file helpers --------------------------------------------------
    DomElement GetOrAddChildElement(const DomNode& node, const QString& name, bool create);
    DomElement GetOrAddChildElementByAttr(const DomNode& node, const QString& elementName, const QString& attributeName,
                                          const QString& attributeValue, bool create);
    DomElement GetOrAddDocumentElement(DomDocument document, const QString& name, bool withNamespace,
                                       const QString& namespaceUri);
    QString GetAttrString(DomElement element, const QString& name, const QString& defaultValue, bool writeDefault);
    bool GetAttrBoolean(DomElement element, const QString& name, bool defaultValue);
    qint32 GetAttrLong(DomElement element, const QString& name, qint32 defaultValue, bool writeDefault);
    void RemoveAllChildren(DomNode node);

    // --- palette node descriptions (document/XmlToolsPalette.cpp) ---------------
    // A palette item stores nodes that would lose their namespace context as
    // `node` elements recording type, prefix, local name, value and namespace
    // URI, so they are rebuilt with the same names wherever they are inserted.
    // Descriptions and rebuilt nodes are free nodes of the scratch document.
    DomElement DescribePaletteNode(const DomNode& node);
    // True for a prefixed node, an element with a prefixed attribute or such a
    // node anywhere below, a processing instruction whose target begins with
    // "xml" in any case, a document and a document fragment.
    static bool NeedsPaletteNodeFormat(const DomNode& node);
    // Null when the description cannot be built (no type, a type the DOM
    // cannot create, a name it refuses).
    // With a budget, only the start of the node: its text matches the whole
    // node's for at least `budget` characters (a preview needs no more).
    DomNode RebuildPaletteNode(const DomElement& description, qsizetype budget = -1);
    // A fragment of the rebuilt nodes of every description in the item.
    DomNode RebuildPaletteFragment(const DomElement& item);
    // Drops from each top-level element of the nodes to insert the declaration
    // of its own prefix when the insertion parent's scope already binds that
    // prefix to the same URI.
    void RemoveRedundantXmlns(const DomNode& nodes, const DomNode& parent);

    // --- structure rules, node parts, copy and move targets (XmlToolsStructure.cpp)
    // Whether the node, or every child of a document or fragment, may stand
    // under the parent: the insertion table, and no second element under a
    // document that has one.
    static bool CanInsertNode(const DomNode& parent, const DomNode& node);
    static bool CanInsertNodeType(const DomNode& parent, qrx::xml::DomNodeType childType);
    // Every child of the node allowed under the parent type (no root rule).
    static bool CanInsertChildrenUnder(qrx::xml::DomNodeType parentType, const DomNode& node);
    // Which node a removal leaves selected.
    enum class AfterRemoval {
        NextFirst = 1,     // the next sibling, else the previous one, else the parent
        PreviousFirst = 2, // the previous sibling, else the next one, else the parent
        Parent = 3,
    };
    // The node to select once the node is removed; null for an attribute or
    // the document.
    static DomNode GetNodeAfterRemoval(const DomNode& node, AfterRemoval choice);
    // Part codes: 1 name, 2 namespace URI, 0 value.
    static bool NodeTypeHasPart(qrx::xml::DomNodeType nodeType, int partCode);
    static QString GetNodePart(const DomNode& node, int partCode);
    static QString GetNodeCaption(const DomNode& node);
    // Where a copy goes for copy directions 1 to 10 (the caller inserts before
    // reference, at the end when null). Sets the success flag.
    bool GetCopyTarget(const DomNode& node, MoveCode direction, DomNode& parent, DomNode& reference);
    // The run to move and where it goes for move directions 1 to 12. Sets the
    // success flag; true when a new parent and a first node were found.
    bool GetMoveTarget(const DomNode& node, MoveCode direction, DomNode& newParent, DomNode& reference, DomNode& first,
                       DomNode& stop);
    // The source is a document or a fragment; its first element stands for its root.
    void MergeDocument(const DomNode& source, DomDocument target, bool replaceRoot, bool clone);
    static void ClearDocument(DomDocument document);
    // Keeps a DOM refusal that a caller caught itself in the last result.
    void RecordDomError(const qrx::xml::DomError& error);

    // Number conversions of the settings helpers, exposed for their callers:
    // blanks around the text allowed, fractions rounded half to even, C locale
    // first and then the user's, no group separators. Empty when not a 32-bit
    // integer / Boolean.
    static std::optional<qint32> ParseLong(const QString& text);
    static std::optional<bool> ParseBoolean(const QString& text);

private:
    // Attribute writes of the shared settings helpers, through SetAttribute.
    std::function<bool(DomElement&, const QString&, const QString&)> SettingsAttributeWriter();
    // Runs a DOM call; a DomError lands in the last result and gives false.
    template <class F>
    bool Capture(F&& call);
    void CaptureError(HResult number, const QString& description);
    bool LoadOnce(const QString& path, DomDocument& dom, const OffThread& offThread);
    // The DOCTYPE that gives a fragment the entities of a document; "" when it has none.
    static QString FragmentDoctype(const qrx::xml::DomDocumentType& doctype, const QString& contextPath);
    // The parsed wrapper's children as a fragment, or the parse error as the last result.
    bool TakeFragment(DomDocument& dom, bool loaded, DomNode& fragment);
    // What stands between "[" and "]" of a DOCTYPE as written; "" for none.
    static QString InternalSubsetOf(const QString& doctypeText);
    QString ScratchFolder();
    QString LocationPath(const DomNode& node, LocationPathMode mode, SiblingPositions* positions);
    QString SelectionStep(const DomNode& node, LocationPathMode mode, SiblingPositions* positions = nullptr);
    QString ElementStep(const DomElement& element, LocationPathMode mode, SiblingPositions* positions = nullptr);
    QString AttributeStep(const DomAttribute& attribute, LocationPathMode mode);
    QString IdStep(const DomElement& element);

    DomElement NewElementLike(const DomElement& element, const QString& namespaceUri);
    DomElement NewElementForRemoval(const DomElement& element, const DomAttribute& declaration);
    void CopySpecifiedAttributes(const DomElement& source, DomElement target, const DomAttribute& skip,
                                 const QString& skipName);
    // Puts the replacement in the element's place; throws when it cannot.
    void SwapIn(DomElement& element, const DomElement& replacement, DomElement& newElement);
    NamespacePrompt m_namespacePrompt;
    bool m_succeeded = false;
    HResult m_errorNumber = 0;
    QString m_description;
    DomDocument m_scratch;
    TempFolderProvider m_tempFolderProvider;
};

template <class F>
bool XmlTools::Capture(F&& call)
{
    try {
        call();
        return true;
    } catch (const qrx::xml::DomError& e) {
        CaptureError(e.hresult(), e.description());
        return false;
    }
}
