#pragma once

// The palette, tools and bookmark stores are kept by the controller as DOM
// documents, but their formats and normalisation belong to the tools layer
// above it. The program installs that layer's implementation in the
// controller at start-up (Manager::SetStoreLoaders); without one the stores
// stay empty and are not written.
class StoreLoaders
{
public:
    virtual ~StoreLoaders() = default;

    virtual void LoadPalette() = 0;
    virtual void LoadTools() = 0;
    virtual void LoadBookmarks() = 0;
    // False when the file could not be written.
    virtual bool SavePalette() = 0;
    virtual bool SaveTools() = 0;
    virtual bool SaveBookmarks() = 0;
};
