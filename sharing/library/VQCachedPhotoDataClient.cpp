#include "sharing/library/VQCachedPhotoDataClient.h"

#include "media/images/GXImageManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "sharing/library/VQScreenSaverPhotosInterface.h"

#include <optional>
#include <vector>

namespace {

constexpr const char* kImageIDKey = "imageID";
constexpr const char* kFacesKey = "faces";
constexpr const char* kDateTakenKey = "dateTaken";

pf::Value screenSaverImageManager() { return pf::Value(GXImageManager::screenSaverManager()); }

}  // namespace

VQCachedPhotoItem::VQCachedPhotoItem(const pf::Ref<KRXDataClient>& client, const std::string& imageID,
                                     const pf::Value& metadata)
    : KRXDataItem(client) {
    setObjectForKey(imageID, kImageIDKey);
    const pf::Value& faces = metadata[kFacesKey];
    if (faces.isArray() && faces.count() > 0) setObjectForKey(faces, kFacesKey);
    const pf::Value& date = metadata[kDateTakenKey];
    if (!date.isNull()) setObjectForKey(date, kDateTakenKey);
}

pf::Value VQCachedPhotoItem::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyID || property == kKRXDataPropertyArtworkIdentifier) return objectForKey(kImageIDKey);
    if (property == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypePhoto);
    if (property == kKRXDataPropertyFaces) return objectForKey(kFacesKey);
    if (property == kKRXDataPropertyDateCreated) return objectForKey(kDateTakenKey);
    if (property == kKRXDataPropertyImageManager) return screenSaverImageManager();
    return {};
}

VQCachedPhotoCollection::VQCachedPhotoCollection(const pf::Ref<KRXDataClient>& client, pf::Value items)
    : KRXDataItem(client) {
    setValueWithoutTransactionForProperty(std::move(items), kKRXDataPropertyCollectionMediaItems);
}

pf::Value VQCachedPhotoCollection::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyID) return "CachedCollectionID";
    if (property == kKRXDataPropertyName) return "CachedCollectionName";
    if (property == kKRXDataPropertyCollectionCount)
        return int64_t(valueForProperty(kKRXDataPropertyCollectionMediaItems).count());
    if (property == kKRXDataPropertyCollectionType) return kKRXDataPropertyCollectionTypePhotoAlbum;
    if (property == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypePhoto);
    if (property == kKRXDataPropertyImageManager) return screenSaverImageManager();
    return {};
}

pf::Ref<KRXDataClient> VQCachedPhotoDataClient::cachedPhotoDataClient() {
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    if (pf::Ref<KRXDataClient> existing = server->dataClientOfType(kKRXDataClientTypePhotoApp)) return existing;
    pf::Ref<KRXDataClient> client = pf::make<VQCachedPhotoDataClient>();
    server->registerDataClient(client);
    client->connect();
    return client;
}

void VQCachedPhotoDataClient::installFactory() {
    VQLumoraDataClientFactories::setCachedPhotoDataClientFactory(&cachedPhotoDataClient);
}

VQCachedPhotoDataClient::VQCachedPhotoDataClient() : KRXDataClient("CachedPhotoClient", kKRXDataClientTypePhotoApp) {}

void VQCachedPhotoDataClient::concreteDataClientConnect() { connectionCompletedWithStatus(kKRXDataClientStatusConnected); }

pf::Value VQCachedPhotoDataClient::cachedItems() {
    pf::Ref<GXImageManager> manager = GXImageManager::screenSaverManager();
    auto* saver = VQScreenSaverPhotosInterface::shared();
    pf::Value metadata = saver ? saver->screenSaverMetadata() : pf::Value();
    pf::Value items = pf::Value::array();
    pf::Ref<KRXDataClient> self(this);
    for (const std::string& name : pf::contentsOfDirectory(manager->cachePath()).value_or(std::vector<std::string>())) {
        size_t dot = name.rfind('.');
        std::string key = dot == std::string::npos ? name : name.substr(0, dot);
        if (key.empty() || !manager->isImageAvailable(key)) continue;
        items.append(pf::Value(pf::make<VQCachedPhotoItem>(self, key, metadata[key])));
    }
    return items;
}

void VQCachedPhotoDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue, const CompletionHandler& handler) {
    switch (query->queryType()) {
    case kKRXDataQueryTypeCollections:
        query->setResults(pf::Value::array({pf::Value(pf::make<VQCachedPhotoCollection>(pf::Ref<KRXDataClient>(this), cachedItems()))}));
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        break;
    case kKRXDataQueryTypeItems:
        query->setResults(cachedItems());
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        break;
    default: completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler); break;
    }
}
