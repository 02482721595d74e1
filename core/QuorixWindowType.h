#pragma once

#include <QString>

// A kind of window that shortcut keys and scripts can be bound to.
struct QuorixWindowType
{
    QString ShortName;
    QString LongName;
    QString FormTypeName;
};
