// The File menu's recently used files and folders: two lists, most recent
// first, kept in "FormMain" as "MruFile" and "MruFolder".
#include "mainwindow/frmMain.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "platform/fs/Fso.h"
#include "platform/shell/ShellPath.h"
#include "platform/xml/DomElement.h"
#include "view/frmView.h"

#include <QAction>
#include <QMenu>

using qrx::xml::DomElement;
using qrx::xml::DomNode;

namespace {

// Items of each submenu.
constexpr int kRecentItems = 9;

DomElement RecentObject(const QString& name)
{
    Manager* m = Controller();
    if (!m)
        return {};
    return m->GetChildSettingsObject(m->GetSettingsObject(QStringLiteral("FormMain"), true), name, true);
}

// The stored paths, at most limit param elements read; those that no longer
// exist are dropped but still count.
QStringList ReadRecentList(const QString& objectName, int limit, bool folders)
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
        ++counted;
        const QString path = m->ParamElementValue(child.toElement(), QString());
        if (path.isEmpty())
            continue;
        if (folders ? Fso::FolderExists(path) : Fso::FileExists(path))
            list << path;
    }
    return list;
}

void WriteRecentList(const QString& objectName, const QStringList& list)
{
    DomElement object = RecentObject(objectName);
    Manager* m = Controller();
    if (object.isNull() || !m)
        return;
    while (!object.firstChild().isNull())
        object.removeChild(object.firstChild());
    for (const QString& path : list)
        object.appendChild(m->CreateParamElement(QString(), path));
}

// Puts the path in front; one entry for one file; the last entry goes when
// the list is over its limit.
void PutInFront(QStringList& list, const QString& path, int limit)
{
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
        const bool used = k < captions.size();
        // "&&" keeps a path's own "&" from becoming a mnemonic.
        items[k]->setText(used ? QStringLiteral("&%1 %2").arg(k + 1).arg(
                              QString(captions[k]).replace(QLatin1Char('&'), QStringLiteral("&&")))
                               : QString());
        items[k]->setVisible(used);
        items[k]->setEnabled(used);
    }
}

} // namespace

void frmMain::BuildRecentMenus()
{
    // Item 1 of each submenu is a disabled "(None)"; items 2 to 9 are hidden.
    const auto build = [this](const QString& menu, const QString& name, QList<QAction*>& items,
                              void (frmMain::*click)(int)) {
        for (int k = 1; k <= kRecentItems; ++k) {
            QAction* item = Menu(menu)->addAction(k == 1 ? QStringLiteral("(None)") : QString());
            item->setObjectName(name);
            item->setProperty("index", k);
            item->setEnabled(false);
            item->setVisible(k == 1);
            connect(item, &QAction::triggered, this, [this, click, k] { (this->*click)(k); });
            m_items.insert(QStringLiteral("%1(%2)").arg(name).arg(k), item);
            items << item;
        }
    };
    build(QStringLiteral("mnuOpenFileMRU"), QStringLiteral("mnuFileMRU"), m_mnuFileMRU, &frmMain::RecentFileClick);
    build(QStringLiteral("mnuOpenFolderMRU"), QStringLiteral("mnuFolderMRU"), m_mnuFolderMRU,
          &frmMain::RecentFolderClick);
}

void frmMain::ReadRecentListLimits()
{
    m_mruMaxFiles = GlobalModule::Options().Long(QStringLiteral("MruMaxFiles"), 4);
    m_mruMaxFolder = GlobalModule::Options().Long(QStringLiteral("MruMaxFolder"), 4);
}

void frmMain::LoadRecentFiles()
{
    m_mruMaxFiles = qMin(m_mruMaxFiles, kRecentItems);
    m_recentFiles = ReadRecentList(QStringLiteral("MruFile"), m_mruMaxFiles, false);
    if (m_recentFiles.isEmpty())
        ShowNone(m_mnuFileMRU, QStringLiteral("(None)"));
    else
        RebuildRecentFileMenu();
}

void frmMain::LoadRecentFolders()
{
    m_mruMaxFolder = qMin(m_mruMaxFolder, kRecentItems);
    m_recentFolders = ReadRecentList(QStringLiteral("MruFolder"), m_mruMaxFolder, true);
    if (m_recentFolders.isEmpty())
        ShowNone(m_mnuFolderMRU, QStringLiteral("(None)"));
    else
        ShowRecentFolderMenu();
}

void frmMain::AddRecentFile(const QString& path)
{
    if (m_mruMaxFiles <= 0)
        return;
    PutInFront(m_recentFiles, path, m_mruMaxFiles);
    RebuildRecentFileMenu();
}

void frmMain::AddRecentFolder(const QString& filePath)
{
    if (m_mruMaxFolder <= 0) {
        ShowNone(m_mnuFolderMRU, QStringLiteral("(None)"));
        return;
    }
    PutInFront(m_recentFolders, Fso::GetParentFolderName(filePath), m_mruMaxFolder);
    ShowRecentFolderMenu();
}

void frmMain::ShowRecentFolderMenu()
{
    ShowEntries(m_mnuFolderMRU, m_recentFolders.mid(0, kRecentItems));
}

void frmMain::RebuildRecentFileMenu()
{
    if (m_mruMaxFiles <= 0) {
        ShowNone(m_mnuFileMRU, QLatin1Char('(') + UiText(UiTextName::None) + QLatin1Char(')'));
        return;
    }
    ShowEntries(m_mnuFileMRU, RecentFileCaptions(m_recentFiles.mid(0, kRecentItems)));
}

QStringList frmMain::RecentFileCaptions(const QStringList& paths)
{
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

void frmMain::SaveRecentFiles()
{
    WriteRecentList(QStringLiteral("MruFile"), m_recentFiles);
}

void frmMain::SaveRecentFolders()
{
    WriteRecentList(QStringLiteral("MruFolder"), m_recentFolders);
}

void frmMain::RecentFileClick(int index)
{
    if (index < 1 || index > m_recentFiles.size())
        return;
    frmView* view = nullptr;
    ReportCommandResult(OpenDocumentFile(m_recentFiles[index - 1], view, QString(), QString()));
}

void frmMain::RecentFolderClick(int index)
{
    if (index < 1 || index > m_recentFolders.size())
        return;
    OpenFileFromFolder(m_recentFolders[index - 1]);
}
