#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXURLImageLoader.h"
#include "sharing/library/KRXInternetRadioResultsInterface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

struct AppContext;
struct LMTunerCategoryInfo;
struct LMTunerStationInfo;
class KRXDataObject;
class KRXDataQueryFilter;
class KRXImage;

// One genre of the internet-radio directory. It keeps its own copy of what it shows, so it
// outlives the genre list it was made from.
class VQInternetRadioCollection final : public KRXDataCollection {
public:
    VQInternetRadioCollection(const pf::Ref<KRXDataClient>& client, const LMTunerCategoryInfo& genre);

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQInternetRadioCollection"; }

private:
    ~VQInternetRadioCollection() override = default;
    const int32_t _genreID;
    const pf::Value _name;
};

// One station of a genre, with its own copy of the station's name, description and first stream.
class VQInternetRadioItem final : public KRXDataItem {
public:
    VQInternetRadioItem(const pf::Ref<KRXDataClient>& client, const LMTunerStationInfo& station);

protected:
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQInternetRadioItem"; }

private:
    ~VQInternetRadioItem() override = default;
    const pf::Value _name;
    const pf::Value _description;
    const pf::Value _playbackURL;  // a string, or null without a stream
};

// The media core's internet-radio directory as the default server's client of type 8: genres
// (query type 2) and the stations of one genre (query type 1, the genre's ID under
// kKRXDataPropertyID). The media core answers through its callback, which hands the lists over
// here. At most one station query waits for the media core at a time. Main thread only.
//
// Every query ends with its handler run exactly once; a station query still waiting when the
// client disconnects fails with status 5.
class VQInternetRadioDataClient final : public KRXDataClient, public KRXInternetRadioResultsInterface {
public:
    // The default server's client of type 8, else a new one registered there (not connected).
    static pf::Ref<KRXDataClient> internetRadioDataClientWithAppContext(AppContext* context);
    // Lets the media core's handle make this client at start-up.
    static void installFactory();

    // The context is the media core's; it outlives the client.
    explicit VQInternetRadioDataClient(AppContext* context);

    bool supportsProperty(const std::string& property) const override;
    bool processQueryAsync(KRXDataQuery* query) const override;

    // KRXInternetRadioResultsInterface: the lists are this client's from here on.
    void categoriesLoadedWithStatus(LMTunerCategoryList* categories, OSStatus status) override;
    void stationsLoadedWithStatus(LMTunerStationList* stations, OSStatus status) override;

    pf::Ref<VQInternetRadioItem> itemForStationCategoryID(const LMTunerStationInfo& station, int32_t genreID);
    pf::Ref<VQInternetRadioCollection> collectionForCategory(const LMTunerCategoryInfo& genre);
    // Equality (operator 0) on the object's value of the filter's property; any other operator,
    // or a filter without a value, refuses.
    static bool applyFilterToObject(const KRXDataQueryFilter& filter, const KRXDataObject& object);

    // Genre artwork, by the genre's name: "radioGenre-<resource name>.png".
    std::optional<std::string> imageKeyForObject(const KRXDataObject& object) const;
    // Runs the handler at once: the shipped picture, or no image and error 1500 when the genre has
    // no name or no picture of its own among the shipped ones. Size and crop are not used.
    pf::Ref<KRXImage> loadImageForObjectSizeCropCompletionHandler(const KRXDataObject& object, pf::Size size,
                                                                   bool crop, const KRXImageLoadCompletion& handler);
    void cancelLoad(const pf::Ref<pf::Object>&) {}

protected:
    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override;

private:
    ~VQInternetRadioDataClient() override;

    void answerGenres(const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
                      const CompletionHandler& handler);
    void askForStations(const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
                        const CompletionHandler& handler);
    // Ends the waiting station query with the status, runs its handler and forgets it.
    void finishStationQuery(int32_t status);
    // The genre's picture names as shipped, listed on first use.
    const std::set<std::string>& shippedGenreImages() const;

    AppContext* const _appContext;
    LMTunerCategoryList* _categories = nullptr;
    pf::Ref<KRXDataQuery> _stationQuery;
    std::function<void()> _stationQueryCompletionBlock;
    mutable std::optional<std::set<std::string>> _shippedGenreImages;
};
