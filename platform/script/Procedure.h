#pragma once

#include <QJSValue>
#include <QString>

// A function declared at the top level of a module's code, as the host lists
// it: its name, the number of parameters it declares, and the function.
struct Procedure
{
    QString name;
    int numArgs = 0;
    QJSValue fn;
};
