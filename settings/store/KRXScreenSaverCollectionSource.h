#pragma once

#include "platform/base/Value.h"

#include <functional>

// What the screen-saver settings need of a collection whose assets a data client may still have
// to fetch: photo collections over a data-server collection and album-cover collections of a
// library. The collection classes implement it beside their collection base; any other object
// handed to the settings counts as a collection of kind Other that has its assets.
class KRXScreenSaverCollectionSource {
public:
    enum class Kind {
        Other,
        SharedLibraryPhotos,  // a streaming photo collection of a computer's shared photo library
        CloudPhotos,          // a streaming photo collection of the cloud photo client
        AlbumCovers,          // album covers from a library data client
    };

    virtual ~KRXScreenSaverCollectionSource() = default;

    virtual Kind screenSaverCollectionKind() const = 0;
    virtual bool hasMediaAssets() const = 0;
    // The cloud photo client's collection type of the wrapped data collection; null when none.
    virtual pf::Value fotorillCollectionType() const { return {}; }
    // Submits the collection's items query (photos) or albums query (album covers) to its data
    // client with priority 1, carrying the collection under "GXCollection". The completion runs
    // once, on the main thread: with true when results came back, which by then have become the
    // collection's assets, with false when none did.
    virtual void submitAssetsQuery(std::function<void(bool found)> completion) = 0;
};
