#pragma once

#include "core/StoreLoaders.h"
#include "platform/xml/DomDocument.h"

#include <QPair>
#include <QSet>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Document;
class Manager;
class ProcedureInterpreter;
class SearchEngine;
class ToolsWindowServices;
class XmlTools;
class XsltTransform;

// The controller's stores of palette items (palette.xml), searches and
// procedures (tools.xml) and bookmarks (bookmark.xml): their formats, their
// normalisation at load and save, and the operations the task pane, the
// search engine and automation call. The documents themselves belong to the
// controller; this companion sits in the tools layer because it needs the
// document model, and the controller owns it as its store loaders.
//
// Ids of palette items ("f"), queries ("s"), query folders ("l") and bookmarks
// ("b") are renumbered at every load and are valid for one run; procedure ids
// ("p") are kept from run to run because queries link to them. Lookups by id
// compare attribute values directly. No operation throws; an id that nothing
// has gives no element, and the operations that need one do nothing.
class ManagerTools : public StoreLoaders
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;
    using DomDocument = qrx::xml::DomDocument;

    explicit ManagerTools(Manager& manager);
    ~ManagerTools() override;

    // The companion of the shared controller (the controller and the
    // companion are made when missing, so the model also works headless).
    static ManagerTools& Shared();

    Manager& Controller() const { return m_manager; }

    // The main window's services; null while there is no main window (the
    // composition root installs it and takes it out before the window goes).
    void SetWindowServices(ToolsWindowServices* window) { m_window = window; }
    ToolsWindowServices* WindowServices() const { return m_window; }
    SearchEngine& Search() { return *m_search; }
    ProcedureInterpreter& Interpreter() { return *m_interpreter; }
    XsltTransform& Transform() { return *m_transform; }
    // The first child element of that name, appended when missing.
    DomElement GetOrAddChild(const DomNode& parent, const QString& name) const
    {
        return ChildElement(parent, name, true);
    }

    // ---- palette.xml
    void LoadPalette() override;
    bool SavePalette() override;
    void NormalizePalette(bool renumber);
    void NormalizePaletteNodes(const DomElement& element);
    DomElement PaletteRoot() const;
    DomElement GetPaletteItem(const QString& id) const;
    DomElement GetPaletteItemByName(const QString& name) const;
    // The item named "Palette" that every copy overwrites; made when missing.
    DomElement GetScratchPaletteItem();
    // Each stores into the scratch item and returns its id ("" when the
    // store has no root to put it under).
    QString CopyNodeToPalette(const DomNode& node);
    QString CopyAttributesToPalette(const DomNode& elementOrAttribute);
    QString CopyChildrenToPalette(const DomNode& node);
    // Fills the item from the node as the given node type (a document is
    // stored as a fragment): descriptions where names would lose their namespaces, otherwise a
    // plain copy. Returns the item's id.
    QString StorePaletteContent(DomElement item, const DomNode& node, qrx::xml::DomNodeType type, const QString& name,
                                const QString& keywords);
    QString DuplicatePaletteItem(const QString& id, const QString& name, const QString& keywords);
    void RemovePaletteItem(const QString& id);
    // Writes the items of the given ids (in that order; unknown ids skipped)
    // to a new palette file. False, with the controller's status failed and
    // UI text 706, when the file cannot be written.
    bool ExportPalette(const QStringList& itemIds, const QString& path);
    // Appends every item of a palette file with new ids; false when the file
    // does not load.
    bool ImportPalette(const QString& path);
    QString NewPaletteItemId();

    // ---- tools.xml: searches
    void LoadTools() override;
    bool SaveTools() override;
    void NormalizeTools(bool renumber);
    DomElement SearchesElement();
    DomElement GetSearch(const QString& id);
    // `location`, `searchNode` or `onResult` of the query, made when missing.
    DomElement GetSearchChild(const QString& id, const QString& childName);
    void SetSearchChildAttribute(const QString& id, const QString& childName, const QString& attribute,
                                 const QString& value);
    QString AddSearch(const QString& name, const QString& keywords);
    QString NormalizeSearch(DomElement search);
    QString DuplicateSearch(const QString& id, const QString& newName);
    void RemoveSearch(const QString& id);
    // False when the query lists the path already (compared exactly) or
    // does not exist.
    bool AddSearchFolder(const QString& id, const QString& path, QString& folderId);
    void RemoveSearchFolder(const QString& id, const QString& folderId);
    QString NewSearchId();
    QString NewFolderId();

    // ---- tools.xml: procedures
    DomElement ProceduresElement();
    DomElement GetProcedure(const QString& id);
    DomElement GetOperationsElement(const QString& id);
    // Positions count every child node of `operations`.
    DomNode GetOperation(const QString& id, int index);
    void SetOperationAttribute(const QString& id, int index, const QString& attribute, const QString& value);
    QString AddProcedure(const QString& name, const QString& keywords);
    QString NormalizeProcedure(DomElement procedure);
    QString DuplicateProcedure(const QString& id, const QString& newName);
    void RemoveProcedure(const QString& id);
    // Before the operation at the index; at the end for a negative index or
    // one past the end.
    void InsertOperation(const QString& id, int index, const QString& method);
    void RemoveOperation(const QString& id, int index);
    // Takes the operation at `from` out and puts it before the one now at
    // `to`, or at the end for a negative `to` or one past the end.
    void MoveOperation(const QString& id, int from, int to);
    // The next "p" id that no procedure has.
    QString NewProcedureId();
    int GetOperationKind(const QString& method) const;
    QString GetOperationDisplayName(const QString& method) const;
    const QList<QPair<QString, QString>>& OperationDisplayNames() const;
    // The step list of the procedure that runs now (an `operations`
    // element); null between runs.
    void SetCurrentProcedure(const QString& id);
    void ClearCurrentProcedure() { m_currentProcedure = DomElement(); }
    DomElement CurrentProcedure() const { return m_currentProcedure; }
    void MarkModifiedAndRefresh(Document& document);
    // Runs the current step list on the node; through the document's undo
    // list when there is one, directly on the DOM otherwise. The node is
    // replaced when an operation renames it. True when anything changed.
    bool ApplyProcedureOperations(DomNode& node, bool isDocument, Document* document);
    // Runs the procedure on the node as one user action, every edit on the
    // document's undo list, then (when anything changed) marks the document
    // modified and renders its views again. Problems met (an invalid name, a runaway pattern) are left
    // in the controller's status.
    void RunProcedureOnNode(const QString& id, DomNode node, Document& document);

    // ---- the search engine
    void RunSearch(const QString& queryId, const DomNode& startNode);
    DomElement SearchResultsRoot();
    bool JumpToSearchResult(int index, DomElement& hit);
    void GetSearchOnResult(const DomElement& query, QString& type, QString& idref);
    void GetSearchLocationType(const DomElement& query, QString& type);
    static QString EscapeRegExpText(const QString& text, bool wholeWord);
    static QString EscapeReplacementText(const QString& text);
    void StepProgress();

    // ---- the XSLT transform (see XsltTransform)
    QString TransformXslt(const DomNode& sourceNode, const QString& sourceFile, const QString& sourceXPath,
                          int absolute, const QString& styleSheetFile, const QString& styleSheetArgument,
                          qint32 outputMode, const QString& destination, int bringToFront);

    // ---- bookmark.xml
    void LoadBookmarks() override;
    bool SaveBookmarks() override;
    void NormalizeBookmarks(bool renumber);
    DomElement BookmarksRoot();
    DomElement GetBookmark(const QString& id);
    QString AddBookmark(const QString& documentPath, const QString& xpath, const QString& keywords);
    QString SetBookmarkAttributes(DomElement bookmark, const QString& documentPath, const QString& xpath,
                                  const QString& keywords);
    void RemoveBookmark(const QString& id);
    // Removes the bookmarks of these ids in one walk over the store.
    void RemoveBookmarks(const QStringList& ids);
    // Opens or activates the document and asks the main window to select the
    // node; true when the document could be opened or activated.
    bool JumpToBookmark(const QString& id);
    bool OpenDocumentByPath(const QString& path, std::shared_ptr<Document>& document);
    bool SelectNodeInFile(const QString& path, const QString& xpath);
    QString NewBookmarkId();

private:
    XmlTools& Tools() const;
    DomElement StoreRoot(DomDocument document, const QString& name) const;
    void PutUtf16Declaration(DomDocument document) const;
    DomElement ChildElement(const DomNode& parent, const QString& name, bool create) const;
    // A new element of that name appended to the parent; null when refused.
    DomElement AppendNewElement(const DomNode& parent, const QString& name) const;
    // A deep copy of the element appended to the parent; null when refused.
    DomElement AppendCopy(const DomElement& source, const DomNode& parent) const;
    static bool IsElementNamed(const DomNode& node, const QString& name);
    static DomElement FindChildById(const DomNode& parent, const QString& tag, const QString& id);
    // The children of that name whose id is one of these, by id, from one
    // walk (the first of each id, as FindChildById finds it).
    static QHash<QString, DomElement> ChildrenById(const DomNode& parent, const QString& tag, const QStringList& ids);
    void RemoveChildrenById(const DomNode& parent, const QString& tag, const QStringList& ids);
    static DomNode ChildNodeAt(const DomNode& parent, int index);
    void NormalizeOperations(const DomElement& operations);
    bool ProcedureIdTaken(const QString& id);

    Manager& m_manager;
    qint64 m_paletteCounter = 0;
    qint64 m_searchCounter = 0;
    qint64 m_folderCounter = 0;
    qint64 m_procedureCounter = 0;
    qint64 m_bookmarkCounter = 0;
    DomElement m_currentProcedure;
    ToolsWindowServices* m_window = nullptr;
    std::unique_ptr<SearchEngine> m_search;
    std::unique_ptr<ProcedureInterpreter> m_interpreter;
    std::unique_ptr<XsltTransform> m_transform;
    // The procedure ids of the store while a normalisation runs, so that new
    // ids are found without walking the procedures for each one.
    QSet<QString>* m_knownProcedureIds = nullptr;
};
