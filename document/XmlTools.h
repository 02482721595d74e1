#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>
#include <optional>

namespace qrx::prolog {
class XmlMonoParser;
class InputSource;
}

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
    void SetParserOptions(DomDocument& dom, bool resolveExternals, bool validateOnParse,
                          bool preserveWhiteSpace);
    // Kind 1 is the selection language: 1 "XPath", 2 "XSLPattern".
    void SetSelectionLanguage(DomDocument& dom, int propertyKind, int language);
    DomDocument CreateDocumentWithDeclaration(const QString& version, const QString& encoding,
                                              const QString& standalone);
    // Null when the document cannot be built or loaded.
    DomDocument CreateDocumentWithDoctype(const QString& version, const QString& encoding,
                                          const QString& standalone, const QString& rootName,
                                          bool publicForm, const QString& publicId,
                                          const QString& systemId, const QString& namespaceUri);
    // Retry modes: 0 none; 1 reload with external resolution after an undefined
    // entity; 2 as 1, and repair an unreachable DTD through the entity catalog;
    // 3 reload after an undefined entity even when resolution was on.
    bool LoadDocument(const QString& path, DomDocument& dom, bool resolveExternals,
                      bool validateOnParse, bool preserveWhiteSpace, int retryMode);
    bool ParseFragment(const QString& markup, DomNode& fragment, bool preserveWhiteSpace);
    bool SaveDocument(DomDocument& dom, const QString& path);
    void ResetScratchDocument();

    // DOCTYPE repair through the entity catalog (document/XmlToolsDoctypeRepair.cpp):
    // loads a copy of the file whose system identifier the catalog replaced.
    bool LoadWithDoctypeRepair(const QString& path, DomDocument& dom);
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

    static QString XmlDeclarationData(const QString& version, const QString& encoding,
                                      const QString& standalone);
    static QString XmlDeclarationText(const QString& version, const QString& encoding,
                                      const QString& standalone);
    bool CreateXmlDeclaration(const QString& version, const QString& encoding,
                              const QString& standalone, DomNode& node);
    static DomNode GetXmlDeclaration(const DomDocument& document);
    DomElement ParseXmlDeclaration(const DomDocument& document);
    QString GetDeclaredEncoding(const DomDocument& document);
    bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone,
                           DomDocument& document, DomNode& newDeclaration, bool& hadOld,
                           DomNode& oldDeclaration);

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
    bool TryInsertNode(DomNode parent, const DomNode& newNode, const DomNode& reference,
                       DomNode& inserted);
    DomNode RemoveChild(DomNode parent, const DomNode& child);
    bool TryRemoveChild(DomNode parent, const DomNode& child, DomNode& removed);
    DomNode AppendChild(DomNode parent, const DomNode& child);
    void AppendChildren(const DomNode& source, DomNode target, bool clone);
    bool AppendTextNode(DomNode node, const QString& text);
    void RemoveElementChildrenExcept(DomNode node, const DomNode& keep);
    // Puts the element's children in its place; on any failure the tree is as
    // before. On success `element` is the detached, empty element.
    bool UnwrapElement(DomNode& element, DomNode& next);
    void ExpandEntityReferences(const DomDocument& document);
    void ExpandEntityReferencesIn(DomNode node);
    void CopyAttributes(const DomElement& source, DomElement target, bool includeUnspecified,
                        bool skipOwnPrefix, bool overwrite);
    static int CountSpecifiedAttributes(const DomElement& element);
    static int CountSpecifiedInMap(const DomNamedNodeMap& map);
    static QString JoinQualifiedName(const QString& prefix, const QString& localName, bool& both);

    // --- escaping and start tags -----------------------------------------------
    // apostrophe != 0 picks "'" instead of '"' for the quote flag.
    static QString EscapeText(const QString& text, bool quote, bool hexadecimal, bool basic,
                              bool named, int apostrophe);
    // Every code point from U+0080 up becomes one hexadecimal character reference.
    static QString EscapeNonAscii(const QString& text);
    static QString GetStartTag(const DomElement& element, bool emptyElement, bool hexadecimal,
                               bool named, int apostrophe);

    // --- selection and transforms -----------------------------------------------
    DomNode SelectSingleNode(const DomNode& context, const QString& expression);
    std::optional<DomNodeList> SelectNodes(const DomNode& context, const QString& expression);
    // Step: 1 next sibling, 2 previous sibling, 3 parent, 4 first child,
    // 5 last child, anything else the hit itself.
    DomNode SelectRelativeNode(const DomNode& context, const QString& expression, int step);
    DomNode SelectSingleNodeSkippingEntityRefs(const DomNode& context, const QString& expression);
    static void RemoveEntityReferences(DomNode node);
    bool TransformNode(const DomNode& node, const DomNode& styleSheet, QString& output);
    bool TransformNodeToObject(const DomNode& node, const DomNode& styleSheet,
                               const DomDocument& output);

    // --- location paths -----------------------------------------------------------
    // Modes: 0 namespace-safe and positional, 1 short, 2 one step through an id
    // attribute, 3 element positions only.
    QString GetLocationPath(const DomNode& node, int mode);
    DomElement GetParentElement(const DomNode& node);
    DomElement GetOwnerElement(const DomNode& node, const DomElement& knownOwner);
    static DomElement GetFirstChildElement(const DomNode& node);
    // An XPath string literal for any text: quoted with '"' or "'", or built
    // with concat() when the text holds both.
    static QString XPathLiteral(const QString& text);

    // --- settings-file helpers --------------------------------------------------
    DomElement GetOrAddChildElement(const DomNode& node, const QString& name, bool create);
    DomElement GetOrAddChildElementByAttr(const DomNode& node, const QString& elementName,
                                          const QString& attributeName,
                                          const QString& attributeValue, bool create);
    DomElement GetOrAddDocumentElement(DomDocument document, const QString& name, bool withNamespace,
                                       const QString& namespaceUri);
    QString GetAttrString(DomElement element, const QString& name, const QString& defaultValue,
                          bool writeDefault);
    bool GetAttrBoolean(DomElement element, const QString& name, bool defaultValue);
    qint32 GetAttrLong(DomElement element, const QString& name, qint32 defaultValue,
                       bool writeDefault);
    void RemoveAllChildren(DomNode node);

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
    template <class F> bool Capture(F&& call);
    void CaptureError(HResult number, const QString& description);
    bool LoadOnce(const QString& path, DomDocument& dom);
    QString ScratchFolder();
    QString SelectionStep(const DomNode& node, int mode);
    QString ElementStep(const DomElement& element, int mode);
    QString AttributeStep(const DomAttribute& attribute, int mode);
    QString IdStep(const DomElement& element);

    bool m_succeeded = false;
    HResult m_errorNumber = 0;
    QString m_description;
    DomDocument m_scratch;
    TempFolderProvider m_tempFolderProvider;
};

template <class F> bool XmlTools::Capture(F&& call)
{
    try {
        call();
        return true;
    } catch (const qrx::xml::DomError& e) {
        CaptureError(e.hresult(), e.description());
        return false;
    }
}
