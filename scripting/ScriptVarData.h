#pragma once

#include <QString>

// One script variable: a name and its text.
struct ScriptVarData
{
    QString Name;
    QString Value;
};
