/*
 * Keeps the recently used files and folders as path lists, newest first, and shows them in a fixed
 * row of menu items made once by the constructor. Loading reads the lists from the settings under
 * FormMain, adding changes the list and its menu, and the settings change when a list is saved.
 * Call ReadLimits before loading for the options' limits to apply, and load before saving, since
 * saving replaces the stored entries with whatever the list holds.
 */
#include "mainwindow/RecentLists.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "platform/fs/Fso.h"
#include "platform/shell/ShellPath.h"
#include "platform/xml/DomElement.h"

#include <QAction>
#include <QMenu>

using qrx::xml::DomElement;
using qrx::xml::DomNode;

namespace {

// Gives a null element without a controller; the callers check for that before they use the
// manager.
DomElement RecentObject(const QString& name)
{
    Manager* m = Controller();
    if (!m)
        return {};
    return m->GetChildSettingsObject(m->GetSettingsObject(QStringLiteral("FormMain"), true), name, true);
}

// The stored paths, at most limit param elements read; those that no longer
// exist are dropped but still count.
QStringList ReadList(const QString& objectName, int limit, bool folders)
{
    QStringList list;
    const DomElement object = RecentObject(objectName);
    if (object.isNull())
        return list;
    Manager* m = Controller();
    int counted = 0;
    for (DomNode child = object.firstChild(); !child.isNull() && counted < limit; child = child.nextSibling()) {
        if (child.nodeType() != qrx::xml::DomNodeType::Element || child.nodeName() != QLatin1String("param"))
            continue;
        // Counted before the checks below: with a limit of 4 and the second file gone, three paths
        // come back and a fifth entry is not read in its place.
        ++counted;
        const QString path = m->ParamElementValue(child.toElement(), QString());
        if (path.isEmpty())
            continue;
        if (folders ? Fso::FolderExists(path) : Fso::FileExists(path))
            list << path;
    }
    return list;
}

void WriteList(const QString& objectName, const QStringList& list)
{
    DomElement object = RecentObject(objectName);
    Manager* m = Controller();
    if (object.isNull() || !m)
        return;
    // The old entries go first, so the stored order becomes the list's order and the newest path
    // is read first next time.
    while (!object.firstChild().isNull())
        object.removeChild(object.firstChild());
    for (const QString& path : list)
        object.appendChild(m->CreateParamElement(QString(), path));
}

// Puts the path in front; one entry for one file; the last entry goes when
// the list is over its limit.
void PutInFront(QStringList& list, const QString& path, int limit)
{
    // With limit 4, adding C to A, B, C, D gives C, A, B, D; adding E instead gives E, A, B, C.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (ShellPath::SamePath(list[i], path)) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(path);
    if (list.size() > limit)
        list.removeLast();
}

// The first item serves as a disabled placeholder and the others are hidden, so the menu is not
// left empty.
void ShowNone(const QList<QAction*>& items, const QString& caption)
{
    for (int k = 0; k < items.size(); ++k) {
        items[k]->setText(k == 0 ? caption : QString());
        items[k]->setVisible(k == 0);
        items[k]->setEnabled(false);
    }
}

void ShowEntries(const QList<QAction*>& items, const QStringList& captions)
{
    for (int k = 0; k < items.size(); ++k) {
        // Slot 2 with "R&D" reads "&2 R&&D", its digit being the access key. The path is put in
        // last, so a "%1" within it is not taken for a place marker.
        const bool used = k < captions.size();
        // "&&" keeps a path's own "&" from becoming a mnemonic.
        items[k]->setText(used ? QStringLiteral("&%1 %2").arg(k + 1).arg(
                              QString(captions[k]).replace(QLatin1Char('&'), QStringLiteral("&&")))
                               : QString());
        items[k]->setVisible(used);
        items[k]->setEnabled(used);
    }
}

QList<QAction*> AddItems(QMenu* menu, const QString& name)
{
    QList<QAction*> items;
    for (int k = 1; k <= RecentLists::kItems; ++k) {
        QAction* item = menu->addAction(k == 1 ? QStringLiteral("(None)") : QString());
        item->setObjectName(name);
        // The items of one menu share an object name; this number, from 1, tells them apart and
        // matches the index that File and Folder take.
        item->setProperty("index", k);
        item->setEnabled(false);
        item->setVisible(k == 1);
        items << item;
    }
    return items;
}

QString At(const QStringList& list, int index)
{
    // Zero, a negative index or one past the end gives an empty string.
    return index >= 1 && index <= list.size() ? list[index - 1] : QString();
}

} // namespace

RecentLists::RecentLists(QMenu* fileMenu, QMenu* folderMenu)
    : m_fileItems(AddItems(fileMenu, QStringLiteral("mnuFileMRU")))
    , m_folderItems(AddItems(folderMenu, QStringLiteral("mnuFolderMRU")))
{ }

void RecentLists::ReadLimits()
{
    // Only the limits change here; the lists and menus keep their entries until the next load or
    // add.
    m_maxFiles = GlobalModule::Options().Long(QStringLiteral("MruMaxFiles"), 4);
    m_maxFolders = GlobalModule::Options().Long(QStringLiteral("MruMaxFolder"), 4);
}

void RecentLists::LoadFiles()
{
    // A list longer than the menu could not be shown. A limit of zero or less passes through,
    // reads nothing and leads to the placeholder.
    m_maxFiles = qMin(m_maxFiles, kItems);
    m_files = ReadList(QStringLiteral("MruFile"), m_maxFiles, false);
    if (m_files.isEmpty())
        ShowNone(m_fileItems, QStringLiteral("(None)"));
    else
        RebuildFileMenu();
}

void RecentLists::LoadFolders()
{
    m_maxFolders = qMin(m_maxFolders, kItems);
    m_folders = ReadList(QStringLiteral("MruFolder"), m_maxFolders, true);
    if (m_folders.isEmpty())
        ShowNone(m_folderItems, QStringLiteral("(None)"));
    else
        ShowFolders();
}

void RecentLists::AddFile(const QString& path)
{
    // With the list switched off, neither the list nor the menu is touched.
    if (m_maxFiles <= 0)
        return;
    PutInFront(m_files, path, m_maxFiles);
    RebuildFileMenu();
}

void RecentLists::AddFolder(const QString& filePath)
{
    if (m_maxFolders <= 0) {
        ShowNone(m_folderItems, QStringLiteral("(None)"));
        return;
    }
    // Takes a file's path and keeps its parent folder, so several files from one folder share one
    // entry.
    PutInFront(m_folders, Fso::GetParentFolderName(filePath), m_maxFolders);
    ShowFolders();
}

void RecentLists::ShowFolders()
{
    ShowEntries(m_folderItems, m_folders.mid(0, kItems));
}

void RecentLists::RebuildFileMenu()
{
    if (m_maxFiles <= 0) {
        ShowNone(m_fileItems, QLatin1Char('(') + UiText(UiTextId::None) + QLatin1Char(')'));
        return;
    }
    // Cut again because ReadLimits can raise the limit above kItems after a load. The captions are
    // then worked out among the visible paths alone.
    ShowEntries(m_fileItems, FileCaptions(m_files.mid(0, kItems)));
}

QStringList RecentLists::FileCaptions(const QStringList& paths)
{
    // A base name met once is the caption. For a.xml and a.xsl the captions are the file names;
    // for a.xml in two folders they are the full paths.
    const qsizetype n = paths.size();
    QStringList base, name, display;
    for (const QString& p : paths) {
        base << Fso::GetBaseName(p);
        name << Fso::GetFileName(p);
    }
    display = base;
    // Pairs in order; a key that met its base name becomes the file name for
    // the rest of its row, and later pairs may overwrite earlier captions.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        QString key = base[i];
        for (qsizetype j = i + 1; j < n; ++j) {
            if (key != base[j])
                continue;
            // With x.xml, x.html and x.txt, the first row matches x.html and then looks for
            // "x.xml", so it passes over x.txt. The second row starts again from "x" and finds it,
            // and all three end up with file names.
            key = name[i];
            if (name[i] != name[j]) {
                display[i] = name[i];
                display[j] = name[j];
            } else {
                display[i] = paths[i];
                display[j] = paths[j];
            }
        }
    }
    return display;
}

void RecentLists::SaveFiles() const
{
    // Paths that loading dropped because they no longer exist leave the settings here.
    WriteList(QStringLiteral("MruFile"), m_files);
}

void RecentLists::SaveFolders() const
{
    WriteList(QStringLiteral("MruFolder"), m_folders);
}

QString RecentLists::File(int index) const
{
    // Returns the full path, not the shortened caption the menu shows.
    return At(m_files, index);
}

QString RecentLists::Folder(int index) const
{
    return At(m_folders, index);
}
