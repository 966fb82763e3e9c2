#pragma once

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"

#include <string>

// One photo of the screen saver's image cache: its cache key under "imageID", and from the
// saver's metadata its "faces" (only when there are any) and "dateTaken".
class VQCachedPhotoItem final : public KRXDataItem {
public:
    VQCachedPhotoItem(const pf::Ref<KRXDataClient>& client, const std::string& imageID, const pf::Value& metadata);

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQCachedPhotoItem"; }

private:
    ~VQCachedPhotoItem() override = default;
};

// The cached photos as one album, its items under kKRXDataPropertyCollectionMediaItems. An item,
// not a collection, as the screen saver's photo lists take it.
class VQCachedPhotoCollection final : public KRXDataItem {
public:
    VQCachedPhotoCollection(const pf::Ref<KRXDataClient>& client, pf::Value items);

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQCachedPhotoCollection"; }

private:
    ~VQCachedPhotoCollection() override = default;
};

// The photos the screen saver has already fetched into its image cache, as the default server's
// photo client (type 4): albums (query type 2) give the one collection, items (type 1) the
// photos. It reads the cache alone, never the network; the items are made anew for each query.
class VQCachedPhotoDataClient final : public KRXDataClient {
public:
    // The default server's client of type 4, else a new one registered there and connected.
    static pf::Ref<KRXDataClient> cachedPhotoDataClient();
    // Lets the media core's handle make this client at start-up.
    static void installFactory();

    VQCachedPhotoDataClient();

    // The cache's photos, in the order of its folder.
    pf::Value cachedItems();

protected:
    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override {}
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override;

private:
    ~VQCachedPhotoDataClient() override = default;
};
