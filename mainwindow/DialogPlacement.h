#pragma once

#include <QString>

class QWidget;

// Where a dialog stands on the screen between runs: "Left" and "Top" in
// twips (1000 each at first) in its own settings object of app.xml, kept on a
// screen when restored.
class DialogPlacement
{
public:
    static void Restore(QWidget* dialog, const QString& settingsObject);
    // Only a window in its normal state is stored; a stored value that still
    // names the same pixel is kept as it was.
    static void Store(QWidget* dialog, const QString& settingsObject);
};
