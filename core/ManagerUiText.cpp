/*
 * Looks up interface texts, taking an override from m_uiTextOverrides before the built-in resource
 * where overrides are switched on. The overrides are keyed by text: GetUiText uses the decimal
 * number of the id, while GetTaggedUiText uses the name held in a control's tag.
 */
#include "core/Manager.h"

#include "core/ControlTag.h"
#include "core/ResourceStrings.h"

#include <QDir>

QString Manager::GetUiText(UiTextId id) const
{
    if (m_uiLoad) {
        const auto it = m_uiTextOverrides.constFind(QString::number(UiTextNumber(id)));
        // An override that is present but empty still wins over the resource.
        if (it != m_uiTextOverrides.constEnd())
            return it.value();
    }
    return ResourceStrings::LoadResText(id);
}

QString Manager::JoinUiText(const QString& text, UiTextId id, const QString& separator) const
{
    if (text.isEmpty())
        return GetUiText(id);
    return text + separator + GetUiText(id);
}

bool Manager::GetUiTextOverride(const QString& name, QString& text) const
{
    // Unlike GetUiText, this lookup does not depend on m_uiLoad.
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
