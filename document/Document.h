#pragma once

#include "core/UiTextNames.h"
#include "platform/fs/FileReplacer.h"
#include "platform/fs/FileStamp.h"
#include "platform/xml/DomDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CommandInterface;
class Documents;
class DocumentViewServices;
class HtmlCompatibleWriter;

// One open XML document: its DOM, the file it came from, its title, two
// saved-state flags, the windows that show it and its undo list of commands.
// Owned jointly by the document list and its views (shared_ptr); a command
// refers back to its document without owning it.
class Document : public std::enable_shared_from_this<Document>
{
public:
    using DomNode = qrx::xml::DomNode;
    using CommandPtr = std::shared_ptr<CommandInterface>;

    // An empty DOM with resolveExternals, validateOnParse and
    // preserveWhiteSpace off; Unchanged true, SavedToFile false.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Key in the document list ("_" + number), set by Documents::Add.
    QString Id;

    // ---- loading and creating
    // The path is made absolute and kept even when the load fails. On
    // success the title is the path; with the option replaceEntity on, entity
    // references are expanded and the document counts as changed. The steps
    // go as `steps` says when given.
    struct OpenSteps
    {
        // Runs a step that reaches only this document (the loads of the file and
        // of a repaired copy) where the caller's window keeps answering; its
        // result, false when it was cancelled.
        std::function<bool(const std::function<bool()>& step)> offThread;
        // Told how far the entity expansion has come now and then; false stops
        // the open.
        std::function<bool(qint64 done, qint64 total)> onProgress;
    };
    bool OpenFile(const QString& path, const OpenSteps& steps = {});
    // Loads a file into a DOM as an open does: the parser settings and the
    // retries of the options, a DTD named on the web read from a local copy.
    // The parse error says why it did not load.
    static bool LoadFile(const QString& path, qrx::xml::DomDocument& dom,
                         const std::function<bool(const std::function<bool()>& step)>& offThread = {});
    // Loads a file as the content of an untitled document (no file path).
    bool OpenTemplate(const QString& path);
    // A new DOM: with a document type declaration, or with an XML declaration
    // and an empty root element. False (nothing replaced) when it cannot be
    // built, a root name the DOM refuses included.
    bool CreateNew(const QString& version, const QString& encoding, const QString& standalone, const QString& rootName,
                   bool withDocumentType, bool publicForm, const QString& publicId, const QString& systemId);

    qrx::xml::DomDocument DomDocument() const { return m_dom; }
    void SetDomDocument(const qrx::xml::DomDocument& dom) { m_dom = dom; }
    // Whether the node (an attribute: its element) stands in this document's
    // tree; the views show nothing else.
    bool Holds(const DomNode& node) const;

    // ---- flags, path and title
    bool Unchanged() const { return m_unchanged; }
    bool SavedToFile() const { return m_savedToFile; }
    void MarkModified();
    QString FilePath() const { return m_filePath; }
    bool HasFilePath() const { return !m_filePath.isEmpty(); }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // Mode 1: the file name without extension; any other: the full path. A
    // document without a file path keeps its title. Every view's caption is
    // refreshed.
    void UpdateTitle(qint32 mode);
    // The file path when there is one, else the title.
    QString DisplayName() const;
    // The DOM's url property.
    QString Url() const;
    // False without a file path, else Unchanged.
    bool IsSavedFileUnchanged() const;

    // ---- saving. Failures leave their reason in the controller's status.
    // The status code of a save the user declined when asked (the file
    // changed on disk, or read-only and no other name chosen): the user knows
    // already, so callers show no error box for it.
    static constexpr qint32 SaveCancelled = qint32(0x800704C7u);
    // Writes to the file path, after copying the existing file to its backup
    // (".bak" in place of the extension) when the option XmlSaveBackup is on.
    // Before anything is written: a read-only file is not replaced (the user
    // is offered Save As), and a file another program changed since it was
    // opened or saved is replaced only when the user agrees.
    bool Save();
    // Writes to a new path, which then becomes the file path. False, writing
    // nothing, when another open document has that file or the file is
    // read-only; its own file is saved as Save does.
    bool SaveAs(const QString& path);
    // Writes the DOM to a path, HTML-compatibly for htm and html files when
    // the option XmlSaveHtmlCompatibility is on, and asks nothing. The file
    // a link names is written; its owner, group and mode are kept; a failed
    // write leaves the old file whole (FileReplacer). A failure names the
    // document and says when the disk is full.
    bool WriteFile(const QString& path);
    // Writes the document to another file exactly as a save of it writes
    // (the writer its own file calls for, the same atomic write), with no
    // question, no backup and no flag changed: a copy that keeps unsaved
    // changes. Failures leave their reason in the controller's status.
    bool WriteCopy(const QString& path) const;
    // The backup path of a file: its extension replaced by "bak", or ".bak"
    // added when it has none.
    static QString BackupPath(const QString& path);
    // Writes a DOM that no open document holds to its file as Save would: not
    // over a read-only file, the backup first when XmlSaveBackup is on, then
    // the same atomic write. Failures leave their reason in the controller's
    // status.
    static bool SaveDomToFile(const qrx::xml::DomDocument& dom, const QString& path);
    // Writes a DOM through the given HTML-compatible writer to a file the user
    // chose and agreed to replace: not over a read-only file, no backup, then
    // the same atomic write. Failures leave their reason in the controller's
    // status.
    static bool SaveHtmlCompatibleToFile(const qrx::xml::DomDocument& dom, const QString& path,
                                         HtmlCompatibleWriter& writer);

    // ---- views, in the order they were attached
    void AddView(DocumentViewServices* view);
    void RemoveView(DocumentViewServices* view);
    const QList<DocumentViewServices*>& Views() const { return m_views; }
    // 1-based position of the view; 0 when it is not attached.
    qint32 ViewIndex(const DocumentViewServices* view) const;
    // Whether any view has an edit form open whose text is not in the tree.
    bool HasPendingEdits() const;
    // Commits every view's open edit form, as a loss of focus would; false
    // (with the form's reason in the controller's status) when one refuses
    // its text. Every save does this first and writes nothing on false.
    bool CommitPendingEdits();

    // ---- commands and undo. One executed command is one undo step; the undo
    // list has no length limit. A DOM error escaping a command reaches the
    // caller with the list, the depth and the flags as they were.
    bool ExecuteCommand(const CommandPtr& command);
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_undoDepth > 0; }
    bool CanRedo() const { return m_undoDepth < qint32(m_undoList.size()); }
    void ClearUndo();
    qint32 UndoDepth() const { return m_undoDepth; }
    // Whether a command, an Undo or a Redo of this document is running: what
    // its updates set off (a redraw that moves the focus) must not run one
    // more inside it.
    bool InCommand() const { return m_commandDepth > 0; }
    const std::vector<CommandPtr>& UndoList() const { return m_undoList; }

    // ---- notifications: every view, in attach order, synchronously. What
    // happens outside this document's tree (a node taken from or given back
    // to another document) reaches the views only as far as they show it.
    void NotifyNodeValueChanged(const DomNode& node);
    void NotifyNodeReplaced(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                            const DomNode& previousSibling, const DomNode& nextSibling);
    void NotifyNodeRemoved(const DomNode& node, const DomNode& formerParent);
    void NotifyNodeInserted(const DomNode& node, const DomNode& parent, const DomNode& reference);
    void NotifyNodeMoved(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                         const DomNode& reference);
    void NotifyAttributeSet(const DomNode& attribute, const DomNode& element);
    void NotifyChildrenChanged(const DomNode& element, const DomNode& ignored);
    void RefreshAllViews();

private:
    friend class Documents;

    void RefreshCaptions();
    void UpdateUndoRedoState();
    // Whether the node stands in the tree of a document other than this one.
    bool InOtherDocument(const DomNode& node) const;
    enum class Clearance { Proceed, SaveUnderAnotherName, Stop };
    // *agreed receives the file the user agreed to replace, when asked. With
    // checks, a folder or a name swapped since the open is refused, a link
    // put at the name asked about (checks->replaceLink says the answer).
    static Clearance ClearToReplace(const QString& path, const FileStamp* loaded, bool mayOfferSaveAs,
                                    FileStamp* agreed = nullptr, FileReplacer::Checks* checks = nullptr);
    // Asks whether to replace a file another program changed; on no, says so
    // in the status.
    static bool AgreeToReplaceChanged(const QString& name);
    void MarkSaved();
    enum class Answer { Yes, No, NotAsked };
    static Answer Ask(const QString& name, UiTextId question);
    static Answer Ask(const QString& name, const QString& question);
    bool SaveUnderAnotherName();
    // Writes through htmlWriter when given, else as plain XML; never a
    // document without a root element. With known, a file that is no longer
    // that one is replaced only when the user agrees; *written receives the
    // file as written.
    static bool WriteAtomically(const qrx::xml::DomDocument& dom, const QString& path, HtmlCompatibleWriter* htmlWriter,
                                const FileStamp* known = nullptr, FileStamp* written = nullptr,
                                const FileReplacer::Checks* checks = nullptr);
    // The writer a save to path goes through; null for plain XML.
    static HtmlCompatibleWriter* HtmlWriterFor(const QString& path);
    // What a save to path checks and keeps: the backup when XmlSaveBackup is on.
    static FileReplacer::Checks SaveChecks(const FileOrigin& origin);
    // Before a file loads: removes what killed saves of it left, and tells of
    // a save into it that was stopped half-way, offering the whole text.
    static void OfferInterruptedSave(const QString& path);

    QString m_title;
    qrx::xml::DomDocument m_dom;
    bool m_unchanged = true;
    bool m_savedToFile = false;
    QString m_filePath;
    FileStamp m_fileStamp; // the file as last read or written
    FileOrigin m_fileOrigin; // where the file was opened: saves write there or nowhere
    QList<DocumentViewServices*> m_views;
    std::vector<CommandPtr> m_undoList;
    qint32 m_undoDepth = 0;
    qint32 m_commandDepth = 0;
    Documents* m_list = nullptr; // the list that holds this document, if any
};
