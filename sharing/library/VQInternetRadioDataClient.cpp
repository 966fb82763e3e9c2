#include "sharing/library/VQInternetRadioDataClient.h"

#include "media/images/GXInternetRadioImageProxy.h"
#include "mediacore/radiotuner/LMSourceInfo.h"
#include "mediacore/radiotuner/LMTunerLists.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kDataClientKey = "DATA_CLIENT";
constexpr const char* kGenreImagesFolder = "RadioGenreImages";
constexpr int32_t kNoImageError = 1500;

// Ascending by the objects' names; objects without a name sort as the empty text.
template <typename T> void sortByName(std::vector<pf::Ref<T>>& objects) {
    std::stable_sort(objects.begin(), objects.end(), [](const pf::Ref<T>& a, const pf::Ref<T>& b) {
        return a->valueForProperty(kKRXDataPropertyName).stringValue() <
               b->valueForProperty(kKRXDataPropertyName).stringValue();
    });
}

template <typename T> bool acceptedByEveryFilter(const KRXDataQuery& query, const T& object) {
    for (const auto& filter : query.dataQueryFilters())
        if (!VQInternetRadioDataClient::applyFilterToObject(*filter, object)) return false;
    return true;
}

template <typename T> pf::Value resultsOf(const std::vector<pf::Ref<T>>& objects) {
    pf::Value results = pf::Value::array();
    for (const auto& object : objects) results.append(pf::Value(object));
    return results;
}

// The picture name of a genre: the converted name, file-name safe, without whitespace.
std::optional<std::string> genreImageName(const KRXDataObject& object) {
    pf::Value name = object.valueForProperty(kKRXDataPropertyName);
    if (!name.isString()) return std::nullopt;
    return GXInternetRadioImageProxy::resourceNameForCategory(name.stringValue());
}

}  // namespace

// ---- Genres and stations --------------------------------------------------------------------

VQInternetRadioCollection::VQInternetRadioCollection(const pf::Ref<KRXDataClient>& client,
                                                     const LMTunerCategoryInfo& genre)
    : KRXDataCollection(client), _genreID(genre.genreID), _name(genre.name.isString() ? genre.name : pf::Value()) {}

pf::Value VQInternetRadioCollection::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyName) return _name;
    if (property == kKRXDataPropertyID) return _genreID;
    return {};
}

namespace {

pf::Value firstStreamURL(const LMTunerStationInfo& station) {
    if (!station.firstStreamURL || !station.firstStreamURL->url.isString()) return {};
    pf::URL url = pf::URL::URLWithString(station.firstStreamURL->url.stringValue());
    return url ? pf::Value(url.absoluteString()) : pf::Value();
}

}  // namespace

VQInternetRadioItem::VQInternetRadioItem(const pf::Ref<KRXDataClient>& client, const LMTunerStationInfo& station)
    : KRXDataItem(client),
      _name(station.name.isString() ? station.name : pf::Value()),
      _description(station.stationDescription.isString() ? station.stationDescription : pf::Value()),
      _playbackURL(firstStreamURL(station)) {}

pf::Value VQInternetRadioItem::concreteValueForProperty(const std::string& property) const {
    if (property == kKRXDataPropertyID) return _name.isNull() ? pf::Value() : pf::Value(pf::format("%@", _name));
    if (property == kKRXDataPropertyName) return _name;
    if (property == kKRXDataPropertyDescription) return _description;
    if (property == kKRXDataPropertyMediaItemPlaybackURL) return _playbackURL;
    if (property == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypeRadioStation);
    if (property == kKRXDataPropertyDuration) return -1;
    if (property == kKRXDataPropertyArtistName || property == kKRXDataPropertyCollectionName) return "";
    return {};
}

// ---- The client -----------------------------------------------------------------------------

pf::Ref<KRXDataClient> VQInternetRadioDataClient::internetRadioDataClientWithAppContext(AppContext* context) {
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    if (pf::Ref<KRXDataClient> existing = server->dataClientOfType(kKRXDataClientTypeInternetRadio)) return existing;
    pf::Ref<KRXDataClient> client = pf::make<VQInternetRadioDataClient>(context);
    server->registerDataClient(client);
    return client;
}

void VQInternetRadioDataClient::installFactory() {
    VQLumoraDataClientFactories::setInternetRadioDataClientFactory(&internetRadioDataClientWithAppContext);
}

VQInternetRadioDataClient::VQInternetRadioDataClient(AppContext* context)
    : KRXDataClient("InternetRadio", kKRXDataClientTypeInternetRadio), _appContext(context) {}

VQInternetRadioDataClient::~VQInternetRadioDataClient() { LMSourceInfoListFree(_categories); }

bool VQInternetRadioDataClient::supportsProperty(const std::string& property) const {
    return property != kKRXDataPropertyIsMediaAvailable;
}

bool VQInternetRadioDataClient::processQueryAsync(KRXDataQuery* query) const {
    return query->queryType() == kKRXDataQueryTypeItems;
}

void VQInternetRadioDataClient::concreteDataClientConnect() {
    PF_DCHECK(KRXIsMainThread());
    // The base class has already moved the status to connecting (from 0 or 3).
    if (LMSourceInfoObserverStart(_appContext) != 0) connectionCompletedWithStatus(kKRXDataClientStatusFailed);
}

void VQInternetRadioDataClient::concreteDataClientDisconnect() {
    PF_DCHECK(KRXIsMainThread());
    int32_t current = status();
    bool connectedOnce = current == kKRXDataClientStatusConnecting || current == kKRXDataClientStatusConnected ||
                         current == kKRXDataClientStatusUnavailable;
    if (!connectedOnce || !_categories) return;
    finishStationQuery(kKRXDataQueryStatusFailed);
    LMSourceInfoListFree(_categories);
    _categories = nullptr;
}

void VQInternetRadioDataClient::categoriesLoadedWithStatus(LMTunerCategoryList* categories, OSStatus loadStatus) {
    PF_DCHECK(KRXIsMainThread());
    // A list that comes when nobody is connecting any more (a disconnect came first) is dropped:
    // kept, it would mark a disconnected client connected.
    if (status() != kKRXDataClientStatusConnecting) {
        LMSourceInfoListFree(categories);
        return;
    }
    if (loadStatus != 0 || !categories) {
        LMSourceInfoListFree(categories);
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    LMSourceInfoListFree(_categories);
    _categories = categories;
    connectionCompletedWithStatus(kKRXDataClientStatusConnected);
}

void VQInternetRadioDataClient::stationsLoadedWithStatus(LMTunerStationList* stations, OSStatus loadStatus) {
    PF_DCHECK(KRXIsMainThread());
    if (!_stationQuery) {
        LMTunerStationListFree(stations);
        return;
    }
    if (loadStatus != 0 || !stations) {
        LMTunerStationListFree(stations);
        finishStationQuery(kKRXDataQueryStatusFailed);
        return;
    }
    std::vector<pf::Ref<VQInternetRadioItem>> items;
    for (LMTunerStationInfo* station = stations->first; station; station = station->next) {
        pf::Ref<VQInternetRadioItem> item = itemForStationCategoryID(*station, stations->genreID);
        if (acceptedByEveryFilter(*_stationQuery, *item)) items.push_back(item);
    }
    // The items hold copies of what they show: the list is no longer needed.
    LMTunerStationListFree(stations);
    sortByName(items);
    _stationQuery->setResults(resultsOf(items));
    finishStationQuery(kKRXDataQueryStatusFinished);
}

pf::Ref<VQInternetRadioItem> VQInternetRadioDataClient::itemForStationCategoryID(const LMTunerStationInfo& station,
                                                                                int32_t genreID) {
    auto item = pf::make<VQInternetRadioItem>(pf::Ref<KRXDataClient>(this), station);
    for (LMTunerCategoryInfo* genre = _categories ? _categories->first : nullptr; genre; genre = genre->next) {
        if (genre->genreID != genreID) continue;
        if (genre->name.isString()) item->setValueWithoutTransactionForProperty(genre->name, kKRXDataPropertyGenre);
        break;
    }
    return item;
}

pf::Ref<VQInternetRadioCollection> VQInternetRadioDataClient::collectionForCategory(const LMTunerCategoryInfo& genre) {
    return pf::make<VQInternetRadioCollection>(pf::Ref<KRXDataClient>(this), genre);
}

bool VQInternetRadioDataClient::applyFilterToObject(const KRXDataQueryFilter& filter, const KRXDataObject& object) {
    const pf::Value& wanted = filter.value();
    pf::Value value = object.valueForProperty(filter.property());
    if (wanted.isNull() && value.isNull()) return true;
    if (wanted.isNull() || filter.op() != kKRXDataQueryFilterOpEqual) return false;
    return wanted == value;
}

void VQInternetRadioDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue, const CompletionHandler& handler) {
    // Station queries come on the client's work queue; the media core is asked on the main thread.
    if (!KRXIsMainThread()) {
        pf::Ref<VQInternetRadioDataClient> self(this);
        KRXPerformBlockOnMainThread([self, query, queue, handler] {
            self->executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        });
        return;
    }
    if (status() != kKRXDataClientStatusConnected) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    switch (query->queryType()) {
    case kKRXDataQueryTypeCollections: answerGenres(query, queue, handler); break;
    case kKRXDataQueryTypeItems: askForStations(query, queue, handler); break;
    default:
        // Nothing else is asked of the directory; the caller still hears the query end.
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        break;
    }
}

void VQInternetRadioDataClient::answerGenres(const pf::Ref<KRXDataQuery>& query,
                                             const pf::Ref<pf::DispatchQueue>& queue, const CompletionHandler& handler) {
    std::vector<pf::Ref<VQInternetRadioCollection>> genres;
    for (LMTunerCategoryInfo* genre = _categories ? _categories->first : nullptr; genre; genre = genre->next) {
        pf::Ref<VQInternetRadioCollection> collection = collectionForCategory(*genre);
        if (acceptedByEveryFilter(*query, *collection)) genres.push_back(collection);
    }
    sortByName(genres);
    query->setResults(resultsOf(genres));
    completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
}

void VQInternetRadioDataClient::askForStations(const pf::Ref<KRXDataQuery>& query,
                                               const pf::Ref<pf::DispatchQueue>& queue, const CompletionHandler& handler) {
    pf::Value genreID = query->objectForKey(kKRXDataPropertyID);
    if (_stationQuery || !(genreID.isInteger() || genreID.isReal())) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    query->setObjectForKey(pf::Value(pf::Ref<KRXDataClient>(this)), kDataClientKey);
    _stationQuery = query;
    _stationQueryCompletionBlock = [queue, handler] {
        if (queue && handler) queue->async(handler);
    };
    if (LMSourceInfoObserverQuery(_appContext, int32_t(genreID.intValue())) != 0) finishStationQuery(kKRXDataQueryStatusFailed);
}

void VQInternetRadioDataClient::finishStationQuery(int32_t queryStatus) {
    pf::Ref<KRXDataQuery> query = std::move(_stationQuery);
    std::function<void()> block = std::move(_stationQueryCompletionBlock);
    _stationQuery = nullptr;
    _stationQueryCompletionBlock = nullptr;
    if (!query) return;
    queryCompletedWithStatus(query.get(), queryStatus);
    if (block) block();
}

// ---- Genre artwork --------------------------------------------------------------------------

const std::set<std::string>& VQInternetRadioDataClient::shippedGenreImages() const {
    if (_shippedGenreImages) return *_shippedGenreImages;
    _shippedGenreImages.emplace();
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    if (!bundle) return *_shippedGenreImages;
    // The pictures as the bundle lookup finds them: "name.png", "name@720.png", "name@1080.png".
    for (const std::string& folder : {bundle->bundlePath() + "/NewUI/" + kGenreImagesFolder,
                                      bundle->bundlePath() + "/" + kGenreImagesFolder}) {
        for (std::string name : pf::contentsOfDirectory(folder).value_or(std::vector<std::string>())) {
            if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
            name.resize(name.size() - 4);
            for (const char* variant : {"@720", "@1080"}) {
                size_t length = std::char_traits<char>::length(variant);
                if (name.size() > length && name.compare(name.size() - length, length, variant) == 0) {
                    name.resize(name.size() - length);
                    break;
                }
            }
            _shippedGenreImages->insert(name);
        }
    }
    return *_shippedGenreImages;
}

std::optional<std::string> VQInternetRadioDataClient::imageKeyForObject(const KRXDataObject& object) const {
    std::optional<std::string> name = genreImageName(object);
    if (!name) return std::nullopt;
    return pf::format("radioGenre-%@.png", *name);
}

pf::Ref<KRXImage> VQInternetRadioDataClient::loadImageForObjectSizeCropCompletionHandler(
    const KRXDataObject& object, pf::Size, bool, const KRXImageLoadCompletion& handler) {
    pf::Ref<KRXImage> image;
    std::optional<std::string> name = genreImageName(object);
    // Only a picture shipped with the program: the genre name comes from the directory.
    if (name && shippedGenreImages().count(*name)) {
        if (pf::Ref<pf::Bundle> bundle = primaryResourceBundle()) {
            std::string path = pathForImageOfTypeInDirectory(*bundle, *name, "png", kGenreImagesFolder);
            if (!path.empty()) image = KRXImage::imageWithPath(path);
        }
    }
    if (handler) handler(image, std::nullopt, std::nullopt, image ? nullptr : errorWithGXError(kNoImageError));
    return image;
}
