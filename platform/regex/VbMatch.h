#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One match of a VbRegExp: where it starts (0-based, in UTF-16 units), its
// length, its text and the texts of its capturing groups ("" for a group that
// took no part in the match).
class VbMatch
{
public:
    int FirstIndex = 0;
    int Length = 0;
    QString Value;
    QStringList SubMatches;

    bool operator==(const VbMatch&) const = default;
};

using VbMatchCollection = QList<VbMatch>;
