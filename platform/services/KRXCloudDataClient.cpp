#include "platform/services/KRXCloudDataClient.h"

#include <algorithm>
#include <utility>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/prefs/PreferenceStore.h"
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
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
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

// How a field's value goes on the wire when it is not written as it is kept.
enum class FieldForm { plain, milliseconds, date, mediaKind };

FieldForm formOfField(const KRXCloudDAAPField& field) {
    const std::string_view property = field.property;
    // Times are kept in seconds and sent in milliseconds.
    if (property == kKRXDataPropertyDuration || property == kKRXDataPropertyBookmarkTime) return FieldForm::milliseconds;
    if (field.type == 10) return FieldForm::date;
    if (property == kKRXDataPropertyMediaType) return FieldForm::mediaKind;
    return FieldForm::plain;
}

// A field a query names, found once per reply rather than once per item.
struct NamedField {
    const KRXCloudDAAPField* field;
    std::string property;  // the key the object's values are kept under
    FieldForm form;
    std::string_view code;
};

// The fields a query names, in its order (a DAAP client reads exactly what it asked for), and
// their positions in the order of their property names, in which objects keep their values.
// Names the reply cannot write are left out.
struct NamedFields {
    std::vector<NamedField> fields;
    std::vector<size_t> byProperty;
};

NamedFields namedFields(const std::vector<std::string>& properties) {
    const auto& catalogue = KRXCloudDAAPFields();
    NamedFields named;
    named.fields.reserve(properties.size());
    for (size_t at = 0; at < properties.size(); ++at) {
        const std::string& property = properties[at];
        // The media kind is one property under two names (the one-byte kind and the extended
        // one); a query naming both asks for it twice and gets each field once.
        if (std::find(properties.begin(), properties.begin() + at, property) != properties.begin() + at) continue;
        for (const KRXCloudDAAPField& field : catalogue)
            if (property == field.property)
                named.fields.push_back({&field, property, formOfField(field), std::string_view(field.code)});
    }
    named.byProperty.resize(named.fields.size());
    for (size_t i = 0; i < named.byProperty.size(); ++i) named.byProperty[i] = i;
    std::stable_sort(named.byProperty.begin(), named.byProperty.end(),
                     [&](size_t a, size_t b) { return named.fields[a].property < named.fields[b].property; });
    return named;
}

// The object's values are read once, under one lock, and walked once beside the fields in the
// order of their names (both are sorted alike), so that each name is compared about once rather
// than looked up; a value the object does not keep is asked of the object, which may make it.
// `found` is room for one value per field, kept by the caller across objects.
// The order of std::string's compare (bytes as unsigned), eight bytes at a time: property names
// share a long prefix, and a library call per comparison cost more than the comparison.
int compareNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void findNamedValues(const pf::Value::Dictionary& values, const NamedFields& named,
                     std::vector<const pf::Value*>& found) {
    found.assign(named.fields.size(), nullptr);
    auto at = values.begin();
    for (size_t index : named.byProperty) {
        const std::string& property = named.fields[index].property;
        int order = 1;
        while (at != values.end() && (order = compareNames(at->first, property)) < 0) ++at;
        if (at != values.end() && order == 0 && !at->second.isNull()) found[index] = &at->second;
    }
}

void writeNamedFields(KRXDMAPBuffer& buffer, const KRXDataObject& object, const NamedFields& named,
                      bool storedValuesOnly, const std::vector<const pf::Value*>& found);

// Answers the version of the object's values that was written (0 when the object was asked for
// values it does not store).
uint64_t addNamedFields(KRXDMAPBuffer& buffer, const KRXDataObject& object, const NamedFields& named, bool isItem,
                        bool storedValuesOnly, std::vector<const pf::Value*>& found) {
    if (isItem) buffer.addInt8DataToAdd("mikd", 2);
    if (storedValuesOnly) {
        uint64_t written = 0;
        // Nothing is asked of the object while its lock is held, so the values are written in it.
        object.readStoredValues([&](const pf::Value::Dictionary& values, uint64_t version) {
            findNamedValues(values, named, found);
            writeNamedFields(buffer, object, named, true, found);
            written = version;
        });
        return written;
    }
    const pf::Value stored = object.storedValues();
    findNamedValues(stored.dictionaryValue(), named, found);
    writeNamedFields(buffer, object, named, false, found);
    return 0;
}

// The library's items as the last reply of the whole library wrote them, beside that reply's
// bytes: an item whose values have not changed since is copied from there rather than written
// again, so that a reply after a change costs about the items that changed.
struct EncodedItems {
    const KRXCloudDataClient* client = nullptr;
    std::shared_ptr<const void> catalogue;  // kept, so that its objects stay the ones meant
    std::vector<std::string> properties;
    // KRXDataObject::storedValuesGeneration() read before the first item was: while it stays,
    // no item changed and the body is the listing.
    uint64_t generation = 0;
    pf::Value body;
    struct Span {
        uint64_t version;
        uint32_t offset, length;
    };
    std::vector<Span> spans;
};

std::mutex& encodedItemsLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

std::shared_ptr<const EncodedItems>& encodedItems() {
    static auto* kept = new std::shared_ptr<const EncodedItems>();
    return *kept;
}

// The kept listing when it is the one the listing of `properties` over `catalogue` would write
// now, else null.
std::shared_ptr<const EncodedItems> keptListingStillTrue(const KRXCloudDataClient* client,
                                                         const std::shared_ptr<const void>& catalogue,
                                                         const std::vector<std::string>& properties) {
    // Read first: a change after this reading makes the next one differ.
    const uint64_t generation = KRXDataObject::storedValuesGeneration();
    std::shared_ptr<const EncodedItems> kept;
    {
        std::lock_guard<std::mutex> guard(encodedItemsLock());
        kept = encodedItems();
    }
    if (!kept || kept->client != client || kept->catalogue != catalogue || kept->generation != generation ||
        kept->properties != properties)
        return nullptr;
    return kept;
}

void writeNamedFields(KRXDMAPBuffer& buffer, const KRXDataObject& object, const NamedFields& named,
                      bool storedValuesOnly, const std::vector<const pf::Value*>& found) {
    for (size_t index = 0; index < named.fields.size(); ++index) {
        const NamedField& field = named.fields[index];
        pf::Value made;
        const pf::Value* value = found[index];
        if (!value) {
            if (storedValuesOnly) continue;
            made = object.valueForProperty(field.property);
            value = &made;
        }
        if (value->isNull()) continue;
        const std::string_view code = field.code;
        int64_t number = 0;
        switch (field.form) {
        case FieldForm::milliseconds: number = int64_t(value->doubleValue() * 1000); break;
        case FieldForm::date:
            // Seconds since 1970 in four bytes; a value that is no date is not sent.
            if (!value->isDate()) continue;
            number = int64_t(uint32_t(value->dateValue().timeIntervalSince1970()));
            break;
        case FieldForm::mediaKind: {
            uint32_t kind = KRXDAAPMediaKindForDataType(value->objectValueAs<KRXDataType>().get());
            if (!kind) continue;
            // The one-byte kind carries the base kind of what it cannot hold (a rental's).
            number = field.field->type == 1 ? int64_t(kind & 0xFF) : int64_t(kind);
            break;
        }
        case FieldForm::plain: number = value->intValue(); break;
        }
        switch (field.field->type) {
        case 9: buffer.addStrDataToAdd(code, value->stringValue()); break;  // "" unless a string
        case 1: buffer.addInt8DataToAdd(code, int8_t(number)); break;
        case 3: buffer.addInt16DataToAdd(code, int16_t(number)); break;
        case 7: buffer.addInt64DataToAdd(code, number); break;
        default: buffer.addInt32DataToAdd(code, int32_t(number)); break;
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
        // What the video lists read.
        {"daap.songdateadded", "asda", 10, kKRXDataPropertyDateAdded},
        {"daap.songdatereleased", "asdr", 10, kKRXDataPropertyDateReleased},
        {"com.zelto.lumora.mediakind", "aeMK", 1, kKRXDataPropertyMediaType},
        {"com.zelto.lumora.extended-media-kind", "aeMk", 5, kKRXDataPropertyMediaType},
        {"com.zelto.lumora.series-name", "aeSN", 9, kKRXDataPropertyShowName},
        {"com.zelto.lumora.episode-sort", "aeES", 5, kKRXDataPropertyEpisodeNumber},
        {"com.zelto.lumora.season-num", "aeSU", 5, kKRXDataPropertySeasonNumber},
        {"com.zelto.lumora.is-hd-video", "aeHD", 1, kKRXDataPropertyIsHD},
        {"daap.songhasbeenplayed", "ashp", 1, kKRXDataPropertyHasBeenPlayed},
        {"daap.songuserplaycount", "aspc", 5, kKRXDataPropertyUserPlayCount},
        {"daap.songbookmark", "asbo", 5, kKRXDataPropertyBookmarkTime},
        {"daap.songdescription", "asdt", 9, kKRXDataPropertyDescription},
        {"daap.songlongcontentdescription", "aslc", 9, kKRXDataPropertyLongDescription},
        {"daap.songcontentrating", "ascr", 1, kKRXDataPropertyContentRating},
        {"com.zelto.lumora.content-rating", "aeCR", 9, kKRXDataPropertyExtendedContentRating},
        // A rental's period and viewing period, by which another computer shows when it expires.
        {"com.zelto.lumora.rental-start", "aeRS", 10, kKRXDataPropertyRentalStartDate},
        {"com.zelto.lumora.rental-duration", "aeRD", 5, kKRXDataPropertyRentalDurationSeconds},
        {"com.zelto.lumora.rental-pb-start", "aeRs", 10, kKRXDataPropertyRentalPlaybackStartDate},
        {"com.zelto.lumora.rental-pb-duration", "aeRd", 5, kKRXDataPropertyRentalPlaybackDurationSeconds},
        // The kind of a special playlist, by which another computer lists a share's rows.
        {"com.zelto.lumora.special-playlist", "aePS", 1, kKRXDataPropertyPlaylistKind},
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

KRXCloudDataClient::KRXCloudDataClient(pf::Ref<pf::PreferenceStore> preferences)
    : KRXLibraryDataClient("Cloud Library", kKRXDataClientTypeCloudMusic, pf::make<KRXDataLibrary>()),
      _preferences(preferences ? std::move(preferences) : pf::PreferenceStore::sharedInstance()) {
    _fennickEnabled = keptFennickChoice().value_or(false);
}

std::optional<bool> KRXCloudDataClient::keptFennickChoice() const {
    pf::Value kept = _preferences->copyAppValue(kKRXCloudFennickEnabledKey, kKRXCloudLibraryPreferencesDomain);
    if (kept.isBool()) return kept.boolValue();
    if (!kept.isNull())
        _KRXLog(3, kKRXSystemLog, "cloud library: the kept matching choice is no boolean (%@); taken as never made",
                kept.description());
    return std::nullopt;
}

KRXCloudDataClient::~KRXCloudDataClient() {
    std::lock_guard<std::mutex> guard(encodedItemsLock());
    if (encodedItems() && encodedItems()->client == this) encodedItems() = nullptr;
}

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

void KRXCloudDataClient::setSyncValue(double& field, double value, const char* key) {
    if (field == value) return;
    changeValueForKey(key, [&] { field = value; });
}

void KRXCloudDataClient::setMusicSyncProgress(double percentage) {
    setSyncValue(_musicSyncProgress, percentage, kMusicSyncProgressKey);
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
    setSyncValue(_musicSyncProgress, 0.0, kMusicSyncProgressKey);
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
        client->setSyncValue(client->_musicSyncProgress, double(progress), kMusicSyncProgressKey);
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
    if (keptFennickChoice() != enabled) {
        _preferences->setAppValue(kKRXCloudFennickEnabledKey, pf::Value(enabled), kKRXCloudLibraryPreferencesDomain);
        pf::Ref<pf::Error> error;
        if (!_preferences->synchronize(kKRXCloudLibraryPreferencesDomain, pf::kPFPreferencesCurrentUser,
                                       pf::kPFPreferencesAnyHost, &error))
            _KRXLog(1, kKRXSystemLog, "cloud library: cannot keep the matching choice: %@", error);
    }
    // Switching it on again after a failed load is how the screens retry the load.
    const bool retry = enabled && _fennickEnabled && _musicSyncStatus == kSyncFailed;
    if (_fennickEnabled == enabled && !retry) return;
    _fennickEnabled = enabled;
    if (enabled) startSync();
}

void KRXCloudDataClient::setFennickEnabledUnlessChosen(bool enabled) {
    if (keptFennickChoice() || _fennickEnabled == enabled) return;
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

void KRXCloudDataClient::finishRentalsUpdates() {
    bool automatic = std::exchange(_rentalsAnswerAutomatically, true);
    for (int held = std::exchange(_heldRentalsUpdates, 0); held > 0; --held) updateRentals();
    _rentalsAnswerAutomatically = automatic;
}

void KRXCloudDataClient::updateRentals() {
    pf::Ref<KRXCloudDataClient> protectedThis(this);
    _rentalsUpdatePending = false;
    if (!_rentalsAnswerAutomatically) {
        ++_heldRentalsUpdates;
        return;
    }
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

namespace {

// The base playlist, listed first among the containers, holds every track of the library.
void addBasePlaylistFields(KRXDMAPBuffer& buffer, const std::string& libraryName,
                           const std::vector<std::string>& properties) {
    for (const auto& property : properties) {
        if (property == kKRXDataPropertyID) buffer.addInt32DataToAdd("miid", int32_t(kKRXCloudBasePlaylistID));
        if (property == kKRXDataPropertyName) buffer.addStrDataToAdd("minm", libraryName);
    }
    buffer.addInt8DataToAdd("abpl", 1);
}

// Sort headers: for each run of results whose sort text starts with the same letter, the letter,
// the index of the run's first result and its length. Texts that start with anything else than
// a letter share the header '#'.
bool addSortHeaders(KRXDMAPBuffer& buffer, const std::vector<const KRXDataObject*>& results, const std::string& grouping) {
    struct Run {
        char letter;
        int32_t first, count;
    };
    std::vector<Run> runs;
    int32_t index = 0;
    for (const KRXDataObject* result : results) {
        pf::Value text = result->valueForProperty(grouping);
        char letter = '#';
        if (text.isString() && !text.stringValue().empty()) {
            unsigned char c = static_cast<unsigned char>(text.stringValue()[0]);
            if (std::isalpha(c)) letter = char(std::toupper(c));
        }
        if (runs.empty() || runs.back().letter != letter) runs.push_back({letter, index, 0});
        ++runs.back().count;
        ++index;
    }
    size_t headers = buffer.addHeader("mshl");
    for (const Run& run : runs) {
        size_t entry = buffer.addHeader("mlit");
        buffer.addInt16DataToAdd("mshc", int16_t(run.letter));
        buffer.addInt32DataToAdd("mshi", run.first);
        buffer.addInt32DataToAdd("mshn", run.count);
        if (!buffer.updateHeaderAtOffset(entry)) return false;
    }
    return buffer.updateHeaderAtOffset(headers);
}

}  // namespace

pf::Value KRXCloudDataClient::daapReplyForQuery(KRXDataQuery& query) const {
    const bool containers = query.queryType() == kKRXDataQueryTypePlaylists;
    // The base playlist comes first, so the asked-for range covers it too: the library's part
    // is fetched whole and the range taken over both.
    const KRXDataQueryRange range = query.range();
    if (containers) query.setRange({});
    // The base playlist's items are the library's: its filter is taken off while reading.
    const auto filters = query.dataQueryFilters();
    const bool ofBasePlaylist = query.queryType() == kKRXDataQueryTypeItems &&
                                query.filterValueForProperty(kKRXDataPropertyPlaylistID).isInteger() &&
                                query.filterValueForProperty(kKRXDataPropertyPlaylistID).intValue() ==
                                    kKRXCloudBasePlaylistID;
    if (ofBasePlaylist) {
        auto others = filters;
        others.erase(std::remove_if(others.begin(), others.end(),
                                    [](const auto& f) { return f->property() == kKRXDataPropertyPlaylistID; }),
                     others.end());
        query.setDataQueryFilters(std::move(others));
    }
    const FoundObjects results = objectsForQuery(query);
    if (containers) query.setRange(range);
    if (ofBasePlaylist) query.setDataQueryFilters(filters);
    if (!results.objects) return {};
    const std::vector<const KRXDataObject*>& listed = *results.objects;
    size_t total = results.total;
    size_t first = 0, end = listed.size() + (containers ? 1 : 0);
    if (containers) {
        ++total;
        first = std::min<uint64_t>(range.location, end);
        if (range.length) end = std::min<uint64_t>(end, first + range.length);
    }
    auto buffer = pf::make<KRXDMAPBuffer>();
    // The items of one playlist are a container's items, not the database's.
    bool ofPlaylist = query.queryType() == kKRXDataQueryTypeItems &&
                      !query.filterValueForProperty(kKRXDataPropertyPlaylistID).isNull();
    size_t container = buffer->addHeader(ofPlaylist ? "apso" : containerCodeForQueryType(query.queryType()));
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addInt8DataToAdd("muty", 0);
    buffer->addInt32DataToAdd("mtco", int32_t(total));
    buffer->addInt32DataToAdd("mrco", int32_t(end - first));
    size_t listing = buffer->addHeader("mlcl");
    const auto properties = query.properties();
    const NamedFields fields = namedFields(properties);
    std::vector<const pf::Value*> found;
    const bool isItems = query.queryType() == kKRXDataQueryTypeItems;
    const bool reusable = results.wholeLibrary && results.storedValuesOnly && isItems && !ofPlaylist &&
                          !containers && !properties.empty();
    std::shared_ptr<const EncodedItems> before;
    std::vector<EncodedItems::Span> spans;
    uint64_t generation = 0;
    if (reusable) {
        // The same items with the same values, asked for in the same way: the same bytes.
        if (auto kept = keptListingStillTrue(this, results.hold, properties))
            return pf::Value::array({pf::make<KRXDMAPResponse>(kept->body, 200, kKRXDMAPContentType)});
        generation = KRXDataObject::storedValuesGeneration();
        {
            std::lock_guard<std::mutex> guard(encodedItemsLock());
            before = encodedItems();
        }
        if (before && (before->client != this || before->catalogue != results.hold ||
                       before->properties != properties || before->spans.size() != listed.size()))
            before = nullptr;
        spans.resize(listed.size());
    }
    // Unchanged items that lay side by side in the last listing are copied in one go.
    const uint8_t* const beforeBytes = before ? before->body.dataValue().data() : nullptr;
    size_t runFrom = 0, runLength = 0;
    auto copyRun = [&] {
        if (runLength) buffer->addRawBytes(beforeBytes + runFrom, runLength);
        runLength = 0;
    };
    if (before) buffer->reserve(before->body.dataValue().size() * 9 / 8);
    for (size_t at = first; at < end; ++at) {
        if (reusable) {
            const KRXDataObject& object = *listed[at];
            uint64_t version = before ? object.storedValuesVersion() : 0;
            if (before && version == before->spans[at].version) {
                const EncodedItems::Span& span = before->spans[at];
                if (runLength && runFrom + runLength != span.offset) copyRun();
                if (!runLength) runFrom = span.offset;
                spans[at] = {version, uint32_t(buffer->length() + runLength), span.length};
                runLength += span.length;
                continue;
            }
            copyRun();
            const size_t start = buffer->length();
            size_t entry = buffer->addHeader("mlit");
            version = addNamedFields(*buffer, object, fields, true, true, found);
            if (!buffer->updateHeaderAtOffset(entry)) return {};
            spans[at] = {version, uint32_t(start), uint32_t(buffer->length() - start)};
            if (!before && at == first && end - first > 1)
                buffer->reserve(buffer->length() + (buffer->length() - listing) * (end - first) * 9 / 8);
            continue;
        }
        size_t entry = buffer->addHeader("mlit");
        if (containers && at == 0) {
            addBasePlaylistFields(*buffer, name(), properties);
        } else {
            const KRXDataObject& object = *listed[at - (containers ? 1 : 0)];
            if (properties.empty())
                addItemFields(*buffer, object);
            else
                addNamedFields(*buffer, object, fields, isItems, results.storedValuesOnly, found);
        }
        if (!buffer->updateHeaderAtOffset(entry)) return {};
        // The first entry tells about how long the others are: the listing grows in place.
        if (at == first && end - first > 1)
            buffer->reserve(buffer->length() + (buffer->length() - listing) * (end - first) * 9 / 8);
    }
    copyRun();
    if (!buffer->updateHeaderAtOffset(listing)) return {};
    // Sort headers are for item listings, where the listing is every result.
    if (query.objectForKey(kKRXDataQueryIncludeSortHeadersKey).boolValue() && !query.groupingProperty().empty() &&
        !containers && !addSortHeaders(*buffer, listed, query.groupingProperty()))
        return {};
    if (!buffer->updateHeaderAtOffset(container)) return {};
    auto response = pf::make<KRXDMAPResponse>(buffer->takeBufferData(), 200, kKRXDMAPContentType);
    if (reusable) {
        auto encoded = std::make_shared<EncodedItems>();
        encoded->client = this;
        encoded->catalogue = results.hold;
        encoded->properties = properties;
        encoded->generation = generation;
        encoded->body = response->responseBodyValue();
        encoded->spans = std::move(spans);
        std::lock_guard<std::mutex> guard(encodedItemsLock());
        encodedItems() = std::move(encoded);
    }
    return pf::Value::array({response});
}

bool KRXCloudDataClient::canProcessQueryConcurrently(KRXDataQuery* query) const {
    return query && query->objectForKey(kKRXDataQueryDaapQueryKey).boolValue();
}

bool KRXCloudDataClient::processQueryAsync(KRXDataQuery* query) const {
    if (!query || !query->objectForKey(kKRXDataQueryDaapQueryKey).boolValue() ||
        query->queryType() != kKRXDataQueryTypeItems || !query->dataQueryFilters().empty() ||
        query->properties().empty() || status() != kKRXDataClientStatusConnected)
        return KRXLibraryDataClient::processQueryAsync(query);
    const FoundObjects results = objectsForQuery(*query);
    if (!results.objects || !results.wholeLibrary || !keptListingStillTrue(this, results.hold, query->properties()))
        return KRXLibraryDataClient::processQueryAsync(query);
    return false;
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
