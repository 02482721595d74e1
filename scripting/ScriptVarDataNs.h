#pragma once

#include "platform/collections/OrderedDict.h"
#include "scripting/ScriptVarData.h"

#include <QString>

// One namespace of script variables, keyed by name without regard to letter
// case; a name keeps the letter case of its first write.
class ScriptVarDataNs
{
public:
    explicit ScriptVarDataNs(const QString& name = QString())
        : Name(name)
    { }

    void SetValue(const QString& name, const QString& value);
    // "" when missing.
    QString GetValue(const QString& name) const;
    bool FindValue(const QString& name, QString& value) const;
    const OrderedDict<ScriptVarData>& Variables() const { return m_variables; }

    QString Name;

private:
    OrderedDict<ScriptVarData> m_variables{false};
};
