#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class KRXDataClient;
class KRXDataQuery;

// What the settings ask of an album-cover collection (the covers of a library's albums, shown by
// the screen saver). The music layer's collection implements it beside its collection base.
class KRXMusicCoversCollection {
public:
    virtual ~KRXMusicCoversCollection() = default;

    virtual bool hasMediaAssets() const = 0;
    virtual pf::Ref<KRXDataClient> dataClient() const = 0;
    // A new query for the library's albums, owned by the caller.
    virtual pf::Ref<KRXDataQuery> newAlbumsQuery() const = 0;
    // The albums query's results become the collection's albums.
    virtual void setAlbums(const pf::Value& results) = 0;
};
