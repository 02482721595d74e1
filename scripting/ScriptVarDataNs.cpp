/*
 * Writes and looks up the variables of one namespace; a rewrite changes only the text, and a
 * failed lookup leaves the caller's text alone.
 */
#include "scripting/ScriptVarDataNs.h"

void ScriptVarDataNs::SetValue(const QString& name, const QString& value)
{
    if (m_variables.Exists(name)) {
        // The stored copy is edited, so Name keeps its first spelling.
        ScriptVarData v = m_variables.Item(name);
        v.Value = value;
        m_variables.Set(name, v);
        return;
    }
    m_variables.Add(name, ScriptVarData{name, value});
}

QString ScriptVarDataNs::GetValue(const QString& name) const
{
    QString value;
    FindValue(name, value);
    return value;
}

bool ScriptVarDataNs::FindValue(const QString& name, QString& value) const
{
    if (!m_variables.Exists(name))
        return false;
    value = m_variables.Item(name).Value;
    return true;
}
