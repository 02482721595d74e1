#include "core/Manager.h"

#include "core/ControlTag.h"
#include "core/ResourceStrings.h"

#include <QDir>

QString Manager::GetUiText(int number) const
{
    if (m_uiLoad) {
        const auto it = m_uiTextOverrides.constFind(QString::number(number));
        if (it != m_uiTextOverrides.constEnd())
            return it.value();
    }
    return ResourceStrings::LoadResText(number);
}

QString Manager::JoinUiText(const QString& text, int number, const QString& separator) const
{
    if (text.isEmpty())
        return GetUiText(number);
    return text + separator + GetUiText(number);
}

bool Manager::GetUiTextOverride(const QString& name, QString& text) const
{
    const auto it = m_uiTextOverrides.constFind(name);
    if (it == m_uiTextOverrides.constEnd())
        return false;
    text = it.value();
    return true;
}

bool Manager::GetTaggedUiText(const ControlTag& tag, const QString& key, QString& text, bool useResources) const
{
    if (!tag.Has(key))
        return false;
    if (useResources)
        return ResourceStrings::LoadResTextByKey(tag.Value(key), text);
    return GetUiTextOverride(tag.Value(key), text);
}

QString Manager::UiXmlPath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("AppData/ui.xml"));
}
