#pragma once

#include <QIcon>
#include <QString>

// The browser toolbar's pictures, drawn by the program: one per button key
// ("Open", "Back", "Forward", "Stop", "Refresh", "Home", "Search", "Charset",
// "OffLine", "XmlDocument", "Script", "PrintPreview"); an empty icon for any
// other key.
class BrowserIcons
{
public:
    static QIcon Icon(const QString& key);
};
