#pragma once

#include "core/Manager.h"
#include "core/StoreLoaders.h"

#include <QStringList>

namespace coretest {

// Stands in for the tools layer's stores: each store is provisioned and read
// into the controller's document and written back as it is; every call is
// written down.
class RecordingStoreLoaders : public StoreLoaders
{
public:
    explicit RecordingStoreLoaders(Manager& manager)
        : m(manager)
    { }

    void LoadPalette() override { Load("palette", m.PaletteStore()); }
    void LoadTools() override { Load("tools", m.ToolsStore()); }
    void LoadBookmarks() override { Load("bookmark", m.BookmarkStore()); }
    bool SavePalette() override { return Save("palette", m.PaletteStore()); }
    bool SaveTools() override { return Save("tools", m.ToolsStore()); }
    bool SaveBookmarks() override { return Save("bookmark", m.BookmarkStore()); }

    QStringList calls;

private:
    void Load(const char* store, qrx::xml::DomDocument document)
    {
        calls << QStringLiteral("load ") + QLatin1String(store);
        m.LoadStoreFile(QStringLiteral("\\") + QLatin1String(store) + QStringLiteral(".xml"), document);
    }
    bool Save(const char* store, const qrx::xml::DomDocument& document)
    {
        calls << QStringLiteral("save ") + QLatin1String(store);
        return m.SaveStoreFile(QStringLiteral("\\") + QLatin1String(store) + QStringLiteral(".xml"), document);
    }

    Manager& m;
};

} // namespace coretest
