#pragma once

#include "core/FileExtExtension.h"
#include "core/FileExtSet.h"
#include "platform/collections/OrderedDict.h"
#include "platform/xml/DomDocument.h"

#include <QString>

#include <memory>

// The known file extensions and the named sets of them, with one selected
// set, kept in file.xml. The sets give the file dialogs their filters and a
// folder search the files it reads. The Options dialog edits a Clone and
// hands it back to the controller.
class FileExtSetting
{
public:
    using Extensions = OrderedDict<std::shared_ptr<FileExtExtension>>;
    using Sets = OrderedDict<std::shared_ptr<FileExtSet>>;

    FileExtSetting();

    // Same path and selection, a copy of every extension and set; the copy's
    // id counters start again at 0.
    std::shared_ptr<FileExtSetting> Clone() const;

    // While empty, Load and Save do nothing.
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }

    const Extensions& FileExtensions() const { return m_extensions; }
    const Sets& FileExtensionSets() const { return m_sets; }

    // --- extensions
    // A new id; no check for an extension of the same text.
    std::shared_ptr<FileExtExtension> AddExtension(const QString& text);
    // Under the given id, or a new one when that id is taken (or empty).
    std::shared_ptr<FileExtExtension> AddExtensionWithId(const QString& id, const QString& text);
    std::shared_ptr<FileExtExtension> GetExtensionById(const QString& id) const;
    // Exact, case-sensitive.
    std::shared_ptr<FileExtExtension> FindExtensionByText(const QString& text) const;
    // The sets keep their idrefs.
    void ClearExtensions();
    QString NewExtensionId();

    // --- sets
    std::shared_ptr<FileExtSet> GetSetById(const QString& id) const;
    // Exact, case-sensitive, first in list order.
    std::shared_ptr<FileExtSet> FindSetByName(const QString& name) const;
    // A new id and no extensions; no check for a set of the same name.
    std::shared_ptr<FileExtSet> AddSet(const QString& name);
    // The selection stays, even when it named the removed set.
    void RemoveSet(const QString& id);
    QString NewSetId();

    // --- the selected set
    QString SelectedSetId() const { return m_selectedSetId; }
    // Unchecked: the id may name no set.
    void SelectSet(const QString& id) { m_selectedSetId = id; }
    bool IsSelectedSet(const QString& id) const { return id == m_selectedSetId; }
    std::shared_ptr<FileExtSet> SelectedSet() const { return GetSetById(m_selectedSetId); }
    void AddExtensionToSelectedSet(const QString& extensionId);
    void RemoveExtensionFromSelectedSet(const QString& extensionId);
    // Whether the selected set holds an extension of that text, case ignored.
    bool SelectedSetHasExtension(const QString& text) const;

    // --- file.xml and normalisation
    // True when file.xml was read; otherwise the model is left as it was.
    bool Load();
    // True when written (or when there is no path to write to).
    bool Save();
    void Normalize();
    void EnsureDefaultExtensions();
    void EnsureDefaultSet();
    void SortSets();
    void DropDanglingIdrefs();

    // The open and save dialogs' filter ("description|masks|…") of the sets
    // that hold at least one extension, then "All"; index is the 1-based place
    // of the selected set among them, 0 when it is not there. The long form
    // shows the masks in the descriptions as well.
    void GetFilterString(QString& filter, qint32& index) const;
    void GetFilterString(QString& filter, qint32& index, bool longForm) const;

private:
    QString m_filePath;
    Extensions m_extensions;
    Sets m_sets;
    QString m_selectedSetId;
    qint64 m_extensionCounter = 0;
    qint64 m_setCounter = 0;
    qrx::xml::DomDocument m_document;
};
