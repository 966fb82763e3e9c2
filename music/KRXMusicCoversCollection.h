#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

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
    // What the screen saver stores to find the collection again; null when it cannot be stored.
    virtual pf::Value archivableCollectionInfo() const { return {}; }

    // A new, empty collection of the albums a client serves (the music layer installs the maker
    // with setMaker()); null until one is installed.
    using Maker = pf::Ref<pf::Object> (*)(const pf::Ref<KRXDataClient>& client);
    static pf::Ref<pf::Object> initWithDataClient(const pf::Ref<KRXDataClient>& client) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker(client) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
