#include "platform/services/KRXCloudDataClient.h"

#include <algorithm>
#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXMainThread.h"

namespace {

constexpr const char* kMusicSyncStatusKey = "musicSyncStatus";
constexpr const char* kMusicSyncProgressKey = "musicSyncProgress";
constexpr const char* kPurchaseSyncStatusKey = "purchaseSyncStatus";

// A token that stands for one acquisition.
class AcquisitionToken final : public pf::Object {
private:
    ~AcquisitionToken() override = default;
};

bool hasExpired(const KRXDataObject& rental, pf::Date now) {
    auto endsAfter = [&](const char* start, const char* seconds) {
        pf::Value begun = rental.valueForProperty(start);
        pf::Value length = rental.valueForProperty(seconds);
        return begun.isDate() && length.isNumber() &&
               now.timeIntervalSinceDate(begun.dateValue()) >= length.doubleValue();
    };
    return endsAfter(kKRXDataPropertyRentalStartDate, kKRXDataPropertyRentalDurationSeconds) ||
           endsAfter(kKRXDataPropertyRentalPlaybackStartDate,
                     kKRXDataPropertyRentalPlaybackDurationSeconds);
}

void addItemFields(KRXDMAPBuffer& buffer, const KRXDataObject& object) {
    int64_t id = object.valueForProperty(kKRXDataPropertyID).intValue();
    buffer.addInt32DataToAdd("miid", int32_t(id));
    buffer.addInt64DataToAdd("mper", id);
    buffer.addStrDataToAdd("minm", object.valueForProperty(kKRXDataPropertyName).stringValue());
    struct Text { const char* code; const char* property; };
    for (const Text& text : {Text{"asar", kKRXDataPropertyArtistName},
                             Text{"asal", kKRXDataPropertyCollectionName},
                             Text{"asgn", kKRXDataPropertyGenre}}) {
        pf::Value value = object.valueForProperty(text.property);
        if (value.isString()) buffer.addStrDataToAdd(text.code, value.stringValue());
    }
    pf::Value duration = object.valueForProperty(kKRXDataPropertyDuration);
    if (duration.isNumber()) buffer.addInt32DataToAdd("astm", int32_t(duration.doubleValue() * 1000));
    pf::Value album = object.valueForProperty(kKRXDataPropertyAlbumIDForItem);
    if (album.isInteger()) buffer.addInt64DataToAdd("asai", album.intValue());
    pf::Value count = object.valueForProperty(kKRXDataPropertyCollectionItemCount);
    if (count.isInteger()) buffer.addInt32DataToAdd("mimc", int32_t(count.intValue()));
}

// The fields a query names, in its order: a DAAP client reads exactly what it asked for.
void addNamedFields(KRXDMAPBuffer& buffer, const KRXDataObject& object, const std::vector<std::string>& properties,
                    bool isItem) {
    if (isItem) buffer.addInt8DataToAdd("mikd", 2);
    for (const auto& property : properties) {
        const auto& fields = KRXCloudDAAPFields();
        auto field = std::find_if(fields.begin(), fields.end(),
                                  [&](const KRXCloudDAAPField& f) { return property == f.property; });
        if (field == fields.end()) continue;
        pf::Value value = object.valueForProperty(field->property);
        if (value.isNull()) continue;
        switch (field->type) {
        case 9: buffer.addStrDataToAdd(field->code, value.isString() ? value.stringValue() : std::string()); break;
        case 1: buffer.addInt8DataToAdd(field->code, int8_t(value.intValue())); break;
        case 3: buffer.addInt16DataToAdd(field->code, int16_t(value.intValue())); break;
        case 7: buffer.addInt64DataToAdd(field->code, value.intValue()); break;
        default:
            // Durations are kept in seconds and sent in milliseconds.
            if (std::string_view(field->property) == kKRXDataPropertyDuration)
                buffer.addInt32DataToAdd(field->code, int32_t(value.doubleValue() * 1000));
            else
                buffer.addInt32DataToAdd(field->code, int32_t(value.intValue()));
            break;
        }
    }
}

const char* containerCodeForQueryType(int32_t type) {
    switch (type) {
    case kKRXDataQueryTypeItems: return "adbs";
    case kKRXDataQueryTypeCollections: return "agal";
    case kKRXDataQueryTypeArtists: return "agar";
    case kKRXDataQueryTypePlaylists: return "aply";
    default: return "abro";
    }
}

}  // namespace

const std::vector<KRXCloudDAAPField>& KRXCloudDAAPFields() {
    static const auto* fields = new std::vector<KRXCloudDAAPField>{
        {"dmap.itemid", "miid", 5, kKRXDataPropertyID},
        {"dmap.itemname", "minm", 9, kKRXDataPropertyName},
        {"daap.songalbum", "asal", 9, kKRXDataPropertyCollectionName},
        {"daap.songartist", "asar", 9, kKRXDataPropertyArtistName},
        {"daap.songtime", "astm", 5, kKRXDataPropertyDuration},
        {"daap.songtracknumber", "astn", 3, kKRXDataPropertyTrackNumber},
        {"daap.songgenre", "asgn", 9, kKRXDataPropertyGenre},
        {"daap.songcomposer", "ascp", 9, kKRXDataPropertyComposer},
        {"daap.songalbumartist", "asaa", 9, kKRXDataPropertyCollectionArtistName},
        {"daap.songalbumid", "asai", 7, kKRXDataPropertyAlbumIDForItem},
        {"daap.songartistid", "asri", 7, kKRXDataPropertyArtistIDForMedia},
        {"daap.songuserrating", "asur", 1, kKRXDataPropertyUserRating},
        {"dmap.containeritemid", "mcti", 5, kKRXDataPropertyPlaylistItemID},
    };
    return *fields;
}

pf::Ref<KRXCloudDataClient> KRXCloudDataClient::cloudDataClient() {
    static auto* client = [] {
        auto server = KRXDataServer::defaultServer();
        auto made = pf::dynamicCast<KRXCloudDataClient>(server->dataClientOfType(kKRXDataClientTypeCloudMusic));
        if (!made) {
            made = pf::make<KRXCloudDataClient>();
            server->registerDataClient(made);
        }
        return new pf::Ref<KRXCloudDataClient>(made);
    }();
    return *client;
}

KRXCloudDataClient::KRXCloudDataClient()
    : KRXLibraryDataClient("Cloud Library", kKRXDataClientTypeCloudMusic, pf::make<KRXDataLibrary>()) {}

KRXCloudDataClient::~KRXCloudDataClient() = default;

pf::Value KRXCloudDataClient::valueForKey(const std::string& key) const {
    if (key == kMusicSyncStatusKey) return _musicSyncStatus;
    if (key == kMusicSyncProgressKey) return _musicSyncProgress;
    if (key == kPurchaseSyncStatusKey) return _purchaseSyncStatus;
    return KRXLibraryDataClient::valueForKey(key);
}

void KRXCloudDataClient::setSyncValue(int64_t& field, int64_t value, const char* key) {
    if (field == value) return;
    changeValueForKey(key, [&] { field = value; });
}

void KRXCloudDataClient::concreteDataClientConnect() {
    pf::Weak<KRXCloudDataClient> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        auto client = weakThis.strongRef();
        if (!client || client->status() != kKRXDataClientStatusConnecting) return;
        client->connectionCompletedWithStatus(client->_connectionResult);
        if (client->status() == kKRXDataClientStatusConnected) client->startSync();
    });
}

void KRXCloudDataClient::concreteDataClientDisconnect() {
    ++_syncGeneration;  // a sync under way ends with the connection
    setSyncValue(_musicSyncStatus, kSyncIdle, kMusicSyncStatusKey);
    setSyncValue(_purchaseSyncStatus, kSyncIdle, kPurchaseSyncStatusKey);
}

void KRXCloudDataClient::startSync() {
    pf::Ref<KRXCloudDataClient> protectedThis(this);
    if (status() != kKRXDataClientStatusConnected) {
        setSyncValue(_musicSyncStatus, kSyncFailed, kMusicSyncStatusKey);
        return;
    }
    uint64_t generation = ++_syncGeneration;
    setSyncValue(_musicSyncProgress, 0, kMusicSyncProgressKey);
    setSyncValue(_musicSyncStatus, kSyncing, kMusicSyncStatusKey);
    setSyncValue(_purchaseSyncStatus, kSyncing, kPurchaseSyncStatusKey);
    syncStep(generation, 50);
}

void KRXCloudDataClient::syncStep(uint64_t generation, int64_t progress) {
    pf::Weak<KRXCloudDataClient> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis, generation, progress] {
        auto client = weakThis.strongRef();
        if (!client || client->_syncGeneration != generation) return;
        if (!client->_syncSucceeds) {
            client->setSyncValue(client->_musicSyncStatus, kSyncFailed, kMusicSyncStatusKey);
            client->setSyncValue(client->_purchaseSyncStatus, kSyncFailed, kPurchaseSyncStatusKey);
            return;
        }
        client->setSyncValue(client->_musicSyncProgress, progress, kMusicSyncProgressKey);
        if (progress < 100) {
            client->syncStep(generation, 100);
            return;
        }
        client->setSyncValue(client->_purchaseSyncStatus, kSyncReady, kPurchaseSyncStatusKey);
        client->setSyncValue(client->_musicSyncStatus, kSyncReady, kMusicSyncStatusKey);
        KRXPostNotificationOnMainThread(kKRXCloudDBUpdateNotification, client);
    });
}

void KRXCloudDataClient::setFennickEnabled(bool enabled) {
    if (_fennickEnabled == enabled) return;
    _fennickEnabled = enabled;
    if (enabled) startSync();
}

void KRXCloudDataClient::updateVerdanza() { startSync(); }

void KRXCloudDataClient::updateFennick() {
    if (_fennickEnabled) startSync();
}

void KRXCloudDataClient::setStoreFrontOffers(bool verdanza, bool fennick) {
    _verdanzaAvailable = verdanza;
    _fennickAvailable = fennick;
}

void KRXCloudDataClient::addRental(pf::Value properties) {
    properties.setObjectForKey(true, kKRXDataPropertyIsRental);
    _pendingRentals.push_back(std::move(properties));
}

void KRXCloudDataClient::updateRentals() {
    pf::Ref<KRXCloudDataClient> protectedThis(this);
    _rentalsUpdatePending = false;
    auto rentalsQuery = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    rentalsQuery->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyIsRental, 0, true));
    pf::Value expired = pf::Value::array();
    pf::Date now = pf::Clock::currentDate();
    pf::Value rentals = resultsForQuery(*rentalsQuery);
    for (const auto& rental : rentals.arrayValue()) {
        auto item = rental.objectValueAs<KRXDataObject>();
        if (!hasExpired(*item, now)) continue;
        expired.append(rental);
        (void)library()->removeItem(item->valueForProperty(kKRXDataPropertyID).intValue());
    }
    std::vector<int64_t> added;
    for (auto& properties : std::exchange(_pendingRentals, {})) {
        added.push_back(library()->addItem(std::move(properties)));
    }
    pf::Value newRentals = pf::Value::array();
    rentals = resultsForQuery(*rentalsQuery);
    for (const auto& rental : rentals.arrayValue()) {
        int64_t id = rental.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyID).intValue();
        if (std::find(added.begin(), added.end(), id) != added.end()) newRentals.append(rental);
    }
    if (expired.count() || newRentals.count()) {
        postDataUpdate(pf::Value::dictionary(
            {{kKRXCloudDataClientRentalsChangedKey, true}, {kKRXCloudDataClientExpiredRentalsKey, expired}}));
    }
    KRXPostNotificationOnMainThread(kKRXCloudClientRentalsUpdateCompleteNotification, protectedThis,
                                    pf::Value::dictionary({{kKRXCloudClientRentalsUpdateNewRentalsKey, newRentals}}));
}

void KRXCloudDataClient::setNeedsUpdateRentals() {
    if (_rentalsUpdatePending) return;
    _rentalsUpdatePending = true;
    pf::Weak<KRXCloudDataClient> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto client = weakThis.strongRef(); client && client->_rentalsUpdatePending) {
            client->updateRentals();
        }
    });
}

void KRXCloudDataClient::loadStoreBumperConfigWithCompletionHandler(BumperConfigCompletion completion) {
    if (!completion) return;
    pf::Value config = _bumperConfig;
    KRXPerformBlockOnMainThread([config, completion = std::move(completion)] {
        if (config.isNull()) {
            completion({}, nullptr,
                       pf::Error::withDescription("KRXCloudDataClient", 404,
                                                  "The store has no bumper configuration."));
            return;
        }
        completion(config, nullptr, nullptr);
    });
}

void KRXCloudDataClient::setAcquisitionResult(int32_t status, pf::Value items, bool automatic) {
    _acquisitionStatus = status;
    _acquisitionItems = items.isArray() ? std::move(items) : pf::Value::array();
    _acquisitionsAnswerAutomatically = automatic;
}

pf::Ref<pf::Object> KRXCloudDataClient::acquireWithPropertiesCompletionBlock(
    const pf::Ref<KRXAcquisitionProperties>& properties, AcquisitionCompletion completion) {
    pf::Ref<pf::Object> token = pf::make<AcquisitionToken>();
    _acquisitions[token.get()] = {token, {std::move(completion)}};
    if (!properties) {
        endAcquisition(token.get(), kAcquisitionFailed, pf::Value::array());
        return token;
    }
    if (_acquisitionsAnswerAutomatically) {
        pf::Weak<KRXCloudDataClient> weakThis(this);
        const pf::Object* key = token.get();
        int32_t status = _acquisitionStatus;
        pf::Value items = _acquisitionItems;
        KRXPerformBlockOnMainThread([weakThis, key, status, items] {
            if (auto client = weakThis.strongRef()) client->endAcquisition(key, status, items);
        });
    }
    return token;
}

void KRXCloudDataClient::finishAcquisitions() {
    std::vector<const pf::Object*> open;
    for (auto& [key, entry] : _acquisitions) open.push_back(key);
    for (const pf::Object* key : open) endAcquisition(key, _acquisitionStatus, _acquisitionItems);
}

void KRXCloudDataClient::cancelAcquisition(const pf::Ref<pf::Object>& token) {
    if (token) endAcquisition(token.get(), kAcquisitionCancelled, pf::Value::array());
}

void KRXCloudDataClient::endAcquisition(const pf::Object* token, int32_t status, const pf::Value& items) {
    auto it = _acquisitions.find(token);
    if (it == _acquisitions.end()) return;  // answered or cancelled already
    auto completion = std::move(it->second.second.completion);
    _acquisitions.erase(it);
    if (!completion) return;
    // The caller hears on the main loop, never inside its own cancel or acquire call.
    KRXPerformBlockOnMainThread([completion, status, items] {
        completion(status, pf::Value::dictionary({{"status", status}}), items);
    });
}

pf::Value KRXCloudDataClient::daapReplyForQuery(const KRXDataQuery& query) const {
    size_t total = 0;
    pf::Value results = resultsForQuery(query, &total);
    if (results.isNull()) return {};
    auto buffer = pf::make<KRXDMAPBuffer>();
    // The items of one playlist are a container's items, not the database's.
    bool ofPlaylist = query.queryType() == kKRXDataQueryTypeItems &&
                      !query.filterValueForProperty(kKRXDataPropertyPlaylistID).isNull();
    size_t container = buffer->addHeader(ofPlaylist ? "apso" : containerCodeForQueryType(query.queryType()));
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addInt8DataToAdd("muty", 0);
    buffer->addInt32DataToAdd("mtco", int32_t(total));
    buffer->addInt32DataToAdd("mrco", int32_t(results.count()));
    size_t listing = buffer->addHeader("mlcl");
    const auto properties = query.properties();
    for (const auto& result : results.arrayValue()) {
        size_t entry = buffer->addHeader("mlit");
        if (properties.empty())
            addItemFields(*buffer, *result.objectValueAs<KRXDataObject>());
        else
            addNamedFields(*buffer, *result.objectValueAs<KRXDataObject>(), properties,
                           query.queryType() == kKRXDataQueryTypeItems);
        if (!buffer->updateHeaderAtOffset(entry)) return {};
    }
    if (!buffer->updateHeaderAtOffset(listing) || !buffer->updateHeaderAtOffset(container)) return {};
    return pf::Value::array(
        {pf::make<KRXDMAPResponse>(buffer->bufferData(), 200, kKRXDMAPContentType)});
}

void KRXCloudDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
    const CompletionHandler& handler) {
    if (!query->objectForKey(kKRXDataQueryDaapQueryKey).boolValue()) {
        KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        return;
    }
    pf::Value reply = status() == kKRXDataClientStatusConnected ? daapReplyForQuery(*query) : pf::Value();
    if (reply.isNull()) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    query->setResults(std::move(reply));
    completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
}
