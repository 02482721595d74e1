/*
 * Tells the user about files that could not be used and remembers which ones are held back.
 * Reports are shown at once when there is a main window; before that they collect in
 * m_unusableReports until TakeUnusableFileReports hands them over and empties the list.
 */
#include "core/Manager.h"

#include "core/LogCategories.h"
#include "core/MainWindowServices.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Canonical(const QString& path)
{
    // Gives differing spellings of a path one form, so "a/../b.xml" and "b.xml" compare equal.
    // Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

void Manager::ReportUnusableFile(const QString& path, const QString& reason)
{
    const QString file = Canonical(path);
    if (!m_heldBack.contains(file))
        m_heldBack << file;
    ReportUnusableEntry(path, reason);
}

// Reports without holding the file back, which ReportUnusableFile does first.
void Manager::ReportUnusableEntry(const QString& path, const QString& reason)
{
    const QString line = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    qCWarning(lcSettings).noquote() << "not used:" << line;
    if (m_mainWindow) {
        m_mainWindow->ShowMessage(GetUiText(UiTextId::SomeSettingsOrScriptFilesCould) + QStringLiteral("\n\n") + line,
                                  GetUiText(UiTextId::Error));
        return;
    }
    if (!m_unusableReports.contains(line))
        m_unusableReports << line;
}

bool Manager::IsHeldBack(const QString& path) const
{
    return !path.isEmpty() && m_heldBack.contains(Canonical(path));
}

QString Manager::TakeUnusableFileReports()
{
    if (m_unusableReports.isEmpty())
        return QString();
    const QString text = GetUiText(UiTextId::SomeSettingsOrScriptFilesCould) + QStringLiteral("\n\n")
                         + m_unusableReports.join(QLatin1Char('\n'));
    m_unusableReports.clear();
    return text;
}

// An empty result means no objection was found; a loaded document without a root element also gets
// it.
QString Manager::UnusableReason(const qrx::xml::DomDocument& document, bool loaded, const QString& expectedRoot) const
{
    if (!loaded) {
        const qrx::xml::DomParseError& error = document.parseError();
        const QString reason = error.reason.trimmed().isEmpty() ? QStringLiteral("?") : error.reason.trimmed();
        if (error.line > 0)
            return GetUiText(UiTextId::ItIsNotXMLLine).arg(error.line).arg(reason);
        return GetUiText(UiTextId::ItIsNotXML).arg(reason);
    }
    const qrx::xml::DomElement root = document.documentElement();
    if (!root.isNull() && !expectedRoot.isEmpty() && root.nodeName() != expectedRoot)
        return GetUiText(UiTextId::ItsRootElementIsNot).arg(root.nodeName(), expectedRoot);
    return QString();
}
