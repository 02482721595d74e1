#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Document;

// The open documents, in the order of registration. Gives each its id ("_" +
// a running number, never reused in a run), finds documents by id, path and
// title, and runs the operations the main window applies to all documents.
// Each change of the list is reported to the main window.
class Documents
{
public:
    using DocumentPtr = std::shared_ptr<Document>;

    // What Save All could not do: the documents whose save failed (with the
    // reason) and the changed documents that have no file yet.
    struct SaveAllReport
    {
        struct Failure
        {
            DocumentPtr document;
            qint32 errorNumber = 0;
            QString description;
        };
        QList<Failure> failed;
        QList<DocumentPtr> skippedUntitled;
        qint32 saved = 0;
        bool AllSaved() const { return failed.isEmpty() && skippedUntitled.isEmpty(); }
    };

    Documents() = default;
    ~Documents();
    Documents(const Documents&) = delete;
    Documents& operator=(const Documents&) = delete;

    // The documents in list order.
    const QList<DocumentPtr>& Items() const { return m_documents; }
    QList<DocumentPtr>::const_iterator begin() const { return m_documents.begin(); }
    QList<DocumentPtr>::const_iterator end() const { return m_documents.end(); }
    qint32 Count() const { return qint32(m_documents.size()); }
    // 1-based; null outside the list.
    DocumentPtr Item(qint32 position) const;

    void Add(const DocumentPtr& document);
    void Remove(Document* document);

    // The first document whose file is the file the path names: canonical
    // absolute paths compared exactly.
    bool FindByPath(const QString& path, DocumentPtr& document) const;
    bool IsPathOpen(const QString& path) const;
    // Null when no document has the id.
    DocumentPtr ItemById(const QString& id) const;

    // Saves every changed document, in list order, going on after failures.
    // The report names every document not saved; when there is one, the
    // controller's status is left failed with a message naming them all.
    SaveAllReport SaveAllModified();
    void ClearAllUndo();
    // Applies the option DocumentWindowTitle to every document.
    void UpdateAllTitles();
    // Exact comparison, case counts.
    bool IsTitleUsed(const QString& title) const;
    // stem + "_" + i + "." + extension for the first i from 2 to 10000 whose
    // title is not in use; false (title unchanged) when all are.
    bool MakeUniqueTitle(const QString& title, QString& uniqueTitle) const;

private:
    QList<DocumentPtr> m_documents;
    qint32 m_counter = 0;
};
