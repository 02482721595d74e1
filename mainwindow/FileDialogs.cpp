/*
 * Runs the open and save dialogs over one remembered place. Both first settle the filter and its
 * index, then the starting name or folder, and show the dialog only if there is a filter. A chosen
 * file is made absolute, handed back through the caller's string and remembered in m_place, which
 * is where a later dialog of either sort may start. The filter texts are title and pattern pairs
 * separated by "|", and DefaultExtension relies on that layout.
 */
#include "mainwindow/FileDialogs.h"

#include "core/Controller.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "platform/fs/Fso.h"
#include "platform/ui/CommonDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

FileDialogs::FileDialogs(QWidget* owner)
    : m_owner(owner)
{ }

QString FileDialogs::SaveStartFolder(const QString& initialFolder) const
{
    // The disk is asked here, unlike in StartFolder, so a deleted folder or the path of a plain
    // file does not count.
    for (const QString& folder : {initialFolder, m_place.Folder()}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::currentPath();
}

QString FileDialogs::FixedFileFilter(FileFilterKind kind)
{
    return FixedFileFilter(kind, ManagerUtil::ExplorerShowsExtensions());
}

QString FileDialogs::FixedFileFilter(FileFilterKind kind, bool longForm)
{
    // Both forms hold the same patterns in the same order; only the titles differ. A filter index
    // therefore picks the same pattern, and the same default extension, in either form.
    switch (kind) {
    case FileFilterKind::Xml:
        return longForm ? QStringLiteral("XML (*.xml)|*.xml") : QStringLiteral("XML|*.xml");
    case FileFilterKind::XmlOrHtml:
        return longForm
                   ? QStringLiteral("XML (*.xml; *.xsl; *.xsd)|*.xml;*.xsl;*.xsd|HTML (*.htm; *.html)|*.htm;*.html|"
                                    "All (*.*)|*.*")
                   : QStringLiteral("XML|*.xml;*.xsl;*.xsd|HTML|*.htm;*.html|All|*.*");
    case FileFilterKind::Html:
        return longForm ? QStringLiteral("HTML (*.htm; *.html)|*.htm;*.html|All (*.*)|*.*")
                        : QStringLiteral("HTML|*.htm;*.html|All|*.*");
    case FileFilterKind::AnyOrWeb:
        // The catch-all pair comes first here, so index 1 gives no default extension and index 2
        // gives "xml".
        return longForm ? QStringLiteral("All (*.*)|*.*|XML/HTML (*.xml;*.xsl;*.xsd;*.htm;*.html;*.css;*.js;*.vbs)|"
                                         "*.xml;*.xsl;*.xsd;*.htm;*.html;*.css;*.js;*.vbs|Graphic Images "
                                         "(*.gif;*.jpg;*.jpeg;*.png)|*.gif;*.jpg;*.jpeg;*.png")
                        : QStringLiteral("All|*.*|XML/HTML|*.xml;*.xsl;*.xsd;*.htm;*.html;*.css;*.js;*.vbs|Graphic "
                                         "Images|*.gif;*.jpg;*.jpeg;*.png");
    case FileFilterKind::Program:
        return longForm ? QStringLiteral("Program (*.exe; *.com)|*.exe;*.com|All (*.*)|*.*")
                        : QStringLiteral("Program|*.exe;*.com|All|*.*");
    case FileFilterKind::None:
        break;
    }
    return QString();
}

QString FileDialogs::DefaultExtension(const QString& filter, int index)
{
    if (index < 1)
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Patterns sit at the odd places, and the index counts from 1: in "XML|*.xml|All|*.*" index 2
    // gives place 3, "*.*". Widening before the multiplication keeps a huge index from
    // overflowing.
    const qsizetype at = 2 * qsizetype(index - 1) + 1;
    if (at >= parts.size())
        return QString();
    // Within the pattern only: a pattern without a dot has no extension.
    const QString pattern = parts[at];
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // Only the first extension is taken: in "*.xml;*.xsl" the dot is at 1 and the semicolon at 5,
    // so 3 characters from place 2 give "xml". Without a semicolon the rest of the pattern is
    // used.
    const qsizetype end = pattern.indexOf(QLatin1Char(';'), dot);
    const QString extension = pattern.mid(dot + 1, end < 0 ? -1 : end - dot - 1);
    return extension == QLatin1String("*") ? QString() : extension;
}

namespace {

// The filter and its index: from the extension sets (their selected set; the
// index given is ignored) or a fixed kind.
void DialogFilter(bool useExtensionSets, FileFilterKind filterKind, int filterIndex, QString& filter, int& index)
{
    if (useExtensionSets) {
        qint32 selected = 0;
        // Without a manager the filter stays empty, which makes the callers return false without
        // showing a dialog.
        if (Manager* m = Controller())
            m->FileExtSetting().GetFilterString(filter, selected);
        index = selected;
        return;
    }
    filter = FileDialogs::FixedFileFilter(filterKind);
    index = filterIndex;
}

} // namespace

bool FileDialogs::ShowOpen(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                           int filterIndex, bool rememberedStart, QString& path)
{
    QString filter;
    int index = 1;
    DialogFilter(useExtensionSets, filterKind, filterIndex, filter, index);
    if (filter.isEmpty())
        return false;
    QString name;
    QString folder;
    // A path from the caller wins over the remembered file, which is looked up only when
    // rememberedStart is set.
    if (!path.isEmpty())
        name = path;
    else if (rememberedStart)
        name = m_place.StartFile(initialFolder);
    // The start folder is filled in only when there is no name to start on.
    if (name.isEmpty())
        folder = m_place.StartFolder(initialFolder);

    CommonDialog dialog(m_owner);
    dialog.Filter = filter;
    // Filters count from 1, so an index of 0 or less selects the first one.
    dialog.FilterIndex = qMax(1, index);
    dialog.InitDir = folder;
    dialog.FileName = name;
    dialog.CancelError = true;
    // Returning here leaves both path and the remembered place as they were.
    if (!dialog.ShowOpen() || dialog.FileName.isEmpty())
        return false;
    path = Fso::GetAbsolutePathName(dialog.FileName);
    m_place.Remember(path);
    return true;
}

bool FileDialogs::ShowSave(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                           int filterIndex, bool joinFolderAndName, QString& name)
{
    QString filter;
    int index = 1;
    DialogFilter(useExtensionSets, filterKind, filterIndex, filter, index);
    if (filter.isEmpty())
        return false;
    QString fileName = name;
    QString folder;
    // There are three cases: no name starts in a folder only, a name to be joined is put under
    // initialFolder, and any other name goes to the dialog as given with no folder set.
    if (fileName.isEmpty()) {
        folder = m_place.StartFolder(initialFolder);
    } else if (joinFolderAndName) {
        fileName = Fso::BuildPath(initialFolder, fileName);
        folder = initialFolder;
    }

    CommonDialog dialog(m_owner);
    dialog.Filter = filter;
    dialog.FilterIndex = qMax(1, index);
    // Taken from the filter selected at the start; index is passed without the lower limit used
    // above, so a value below 1 gives no default extension.
    dialog.DefaultExt = DefaultExtension(filter, index);
    dialog.InitDir = folder;
    dialog.FileName = fileName;
    dialog.CancelError = true;
    if (!dialog.ShowSave() || dialog.FileName.isEmpty())
        return false;
    // The absolute form is what gets remembered, so the folder derived from it does not depend on
    // a later change of the working folder.
    name = Fso::GetAbsolutePathName(dialog.FileName);
    m_place.Remember(name);
    return true;
}
