// Library queries: a station's likes and bans, the history, the wish list and the station lists.
#include "radio/service/KRXRadioDataClient.h"

#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioHistoryItem.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioSearchResultsSection.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <memory>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// Seconds. The limit is used twice in _loadHistory: as the timer's interval and as the cut-off
// that each late answer is measured against, so both must keep using the same constant.
constexpr double kHistoryLoadLimit = 15;

// Gives a null value both when there is no collection and when the collection yields no URL.
// Callers pass the result through setIfPresent, so in either case the artwork key is left out.
pf::Value artworkOf(const pf::Ref<RadioArtworkCollection>& collection) {
    if (!collection) return {};
    pf::URL url = KRXRadioUtilites::artworkURLFromCollection(*collection);
    return url ? pf::Value(url.absoluteString()) : pf::Value();
}

// Leaves the key absent rather than storing a null under it, so optional fields can be copied
// without a check at each call.
void setIfPresent(pf::Value& dictionary, const char* key, const pf::Value& value) {
    if (!value.isNull()) dictionary.setObjectForKey(value, key);
}

// The history of one query while its entries load: all start at once; the query completes when
// every one has answered or the time is up, with the loaded entries in reply order.
struct HistoryLoad {
    pf::Ref<KRXRadioDataClient> client;
    pf::Ref<KRXDataQuery> query;
    pf::Ref<pf::DispatchQueue> queue;
    KRXDataClient::CompletionHandler handler;
    std::vector<std::pair<std::string, std::vector<pf::Ref<KRXRadioHistoryItem>>>> categories;
    // Runs parallel to categories: loaded[c][i] tells whether entry i of category c loaded. Both
    // are filled in the same loop and must keep the same shape, because finish() indexes them
    // together.
    std::vector<std::vector<bool>> loaded;
    // Entries that have not answered yet, over all categories. A failed entry counts as answered
    // too; only an answer past the time limit leaves the number as it was.
    size_t pending = 0;
    double startUptime = 0;
    bool finished = false;
    pf::Ref<pf::Timer> timer;

    // Reached from the timer, from the last answer, or directly when there is nothing to load. The
    // finished flag lets only the first call through, so the query is completed once.
    void finish() {
        if (finished) return;
        finished = true;
        // The timer's block holds this load and the load holds the timer. Dropping the reference
        // here breaks that cycle when the entries finish before the limit.
        if (timer) timer->invalidate();
        timer = nullptr;
        pf::Value results = pf::Value::array();
        for (size_t c = 0; c < categories.size(); ++c) {
            // Keeps the order of the reply whatever order the answers came in. With entries A, B
            // and C where B failed, loaded[c] is {true, false, true} and the tracks are A and C.
            pf::Value tracks = pf::Value::array();
            for (size_t i = 0; i < categories[c].second.size(); ++i)
                if (loaded[c][i]) tracks.append(pf::Value(categories[c].second[i]));
            // A category with no loaded entry is left out altogether, so a listed category has at
            // least one track.
            if (tracks.count() == 0) continue;
            results.append(pf::Value::dictionary({{"name", categories[c].first}, {"tracks", tracks}}));
        }
        // The results hold the entries they show. An entry still waiting for its ad holds this load
        // through its completion handler, so letting it go here (which cancels its request) is what
        // frees both.
        categories.clear();
        loaded.clear();
        query->setResults(results);
        client->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
    }
};

}  // namespace

// The common way out for the queries here. The one path that goes round it is a search whose query
// was cancelled, which queues the handler itself.
void KRXRadioDataClient::_completeQueryWithStatusQueueCompletionHandler(const QueryRef& query, int32_t status,
                                                                        const Queue& queue, const Handler& handler) {
    completeQuery(query.get(), status, queue, handler);
}

// Wraps the stations of the radio model in new objects on each call, so two calls give different
// KRXRadioStation instances for the same station. Without a radio model the list is empty, which
// callers treat like a model with no stations.
std::vector<pf::Ref<KRXRadioStation>> KRXRadioDataClient::_personalizedStations() {
    std::vector<pf::Ref<KRXRadioStation>> stations;
    if (!_radioModel) return stations;
    for (const auto& station : _radioModel->stations())
        stations.push_back(pf::make<KRXRadioStation>(pf::Ref<KRXDataClient>(this), station));
    return stations;
}

// Builds one row for either list of the likes/bans query. Name, artist, collection and artwork
// appear only when the item has them; ID, type and the seed flag are set on every row, so readers
// can count on those three.
pf::Value KRXRadioDataClient::_itemDataDictWithLikeBanItem(const RadioLikeBanItem& item) {
    pf::Value dictionary = pf::Value::dictionary();
    const pf::Value& seed = item.seedMetadata();
    setIfPresent(dictionary, kKRXDataPropertyName, seed["title"]);
    setIfPresent(dictionary, kKRXDataPropertyArtistName, seed["subtitle"]);
    setIfPresent(dictionary, kKRXDataPropertyCollectionName, seed["seedDescription"]);
    dictionary.setObjectForKey(int64_t(item.storeID()), kKRXDataPropertyID);
    dictionary.setObjectForKey(item.type(), kKRXDataPropertyStationItemType);
    dictionary.setObjectForKey(item.isSeed(), kKRXDataPropertyStationItemIsSeed);
    setIfPresent(dictionary, kKRXDataPropertyArtworkURL, artworkOf(item.artworkCollection()));
    return dictionary;
}

void KRXRadioDataClient::handleLikesBansQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                              const Handler& handler) {
    pf::Ref<KRXRadioStation> station;
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter() || filter->property() != kKRXDataPropertyStation) continue;
        // The assignment is the test: the loop stops at the first station filter that really holds
        // a KRXRadioStation. A station filter with another kind of object leaves station null and
        // the search goes on.
        if ((station = filter->value().objectValueAs<KRXRadioStation>())) break;
    }
    // Both checks are needed: the filter may be missing, and a station object may have no
    // underlying RadioStation, which the request and the seed row below depend on.
    if (!station || !station->radioStation()) {
        _KRXLog(5, kLog, "Radio failed to execute likes/bans query since the station is invalid.");
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    pf::Ref<RadioStation> radio = station->radioStation();
    _KRXLog(5, kLog, "Radio client started executing likes/bans query for station [%@].", radio->name());
    auto request = pf::make<RadioGetLikesRequest>(radio);
    request->setShouldProcessItems(true);
    pf::Ref<KRXRadioDataClient> self(this);
    request->startWithLikeBanCompletionHandler([self, query, queue, handler, radio](const RadioGetLikesRequest::Items& likes,
                                                                                  const RadioGetLikesRequest::Items& bans,
                                                                                  const pf::Ref<pf::Error>& error) {
        // The block takes its own copies of the lists and the error, because the handler's
        // parameters are references that need not outlive the callback. Results are set and the
        // query completed on the main thread.
        KRXPerformBlockOnMainThread([self, query, queue, handler, radio, likes, bans, error] {
            _KRXLog(5, kLog, "Radio client finished executing likes/bans query with Likes [%lu] Bans [%lu] Error [%@].",
                    (unsigned long)likes.size(), (unsigned long)bans.size(), error);
            if (error) {
                self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
                return;
            }
            pf::Value liked = pf::Value::array();
            // The station's own seed becomes the first liked row, ahead of the likes from the
            // reply, and is marked as not deletable. With a seed name and no likes the liked list
            // therefore still has one row.
            if (!radio->coreSeedName().empty()) {
                pf::Value seed = pf::Value::dictionary({{kKRXDataPropertyCanBeDeleted, false}, {kKRXDataPropertyName, radio->coreSeedName()}});
                // The station's artwork collection is its "artworks" variants.
                const pf::Value& variants = radio->valueForKey("artworks");
                if (variants.isArray()) setIfPresent(seed, kKRXDataPropertyArtworkURL, artworkOf(RadioArtworkCollection::initWithArtworkVariants(variants)));
                liked.append(seed);
            }
            for (const auto& like : likes) liked.append(self->_itemDataDictWithLikeBanItem(*like));
            pf::Value banned = pf::Value::array();
            for (const auto& ban : bans) banned.append(self->_itemDataDictWithLikeBanItem(*ban));
            pf::Value result = pf::Value::dictionary();
            // Empty lists get no key, but the result is still an array with exactly one
            // dictionary. No seed name, no likes and two bans give one dictionary with only the
            // bans key; nothing at all gives one empty dictionary.
            if (liked.count()) result.setObjectForKey(liked, kKRXDataPropertyStationLikes);
            if (banned.count()) result.setObjectForKey(banned, kKRXDataPropertyStationBans);
            query->setResults(pf::Value::array({result}));
            self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
        });
    });
}

void KRXRadioDataClient::handleHistoryItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                                 const Handler& handler) {
    // Typed as the wider KRXDataCollection because only its hash and ID properties are read later,
    // so a collection other than a KRXRadioStation can be given too.
    pf::Ref<KRXDataCollection> station;
    // Ads are included unless a filter says otherwise. The loop has no early exit, so if a
    // property is filtered twice the last filter decides.
    bool ads = true;
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter()) continue;
        if (filter->property() == kKRXDataPropertyStation) station = filter->value().objectValueAs<KRXDataCollection>();
        if (filter->property() == kKRXDataPropertyRadioAssetIsAd) ads = filter->value().boolValue();
    }
    _handleGlobalHistoryItemsQueryStationIncludingAdsCompletionQueueCompletionHandler(query, station, ads, queue, handler);
}

void KRXRadioDataClient::_handleGlobalHistoryItemsQueryStationIncludingAdsCompletionQueueCompletionHandler(
    const QueryRef& query, const pf::Ref<KRXDataCollection>& station, bool ads, const Queue& queue, const Handler& handler) {
    pf::Ref<KRXRadioDataClient> self(this);
    KRXPerformBlockOnMainThread([self, query, station, ads, queue, handler] {
        auto request = pf::make<RadioGetHistoryRequest>();
        request->setIncludesAds(ads);
        // Takes the waiting play events out of the client's queue so they travel with this
        // request. From here on the events live only in this local copy as far as this method
        // goes, so the completion has to hand them to _settlePendingPlayEvents on every path.
        PendingPlayEvents events = self->_pendingPlayEventsByClearingQueue();
        _KRXLog(5, kLog, "[Reporting] Flushing jingle play events on [History] Events [%@].", events.collection);
        if (!events.events.empty()) request->setPlayEventCollection(events.collection);
        request->setShouldProcessCategories(true);
        // With a station the request is narrowed by both its hash and its ID; without one it asks
        // for the history of the whole account.
        if (station) {
            request->setStationHash(station->valueForProperty(kKRXDataPropertyStationHash).stringValue());
            request->setStationID(uint64_t(station->valueForProperty(kKRXDataPropertyID).intValue()));
        } else {
            request->setFetchForAccount(true);
        }
        request->setAggregateSessions(true);
        _KRXLog(5, kLog, "Radio client started executing history sessions request.");
        request->startWithHistoryCompletionHandler([self, query, queue, handler, events](const RadioGetHistoryRequest::Categories& categories,
                                                                                        const pf::Ref<pf::Error>& error) {
            // Only success or failure matters later, so the error is reduced to a flag before the
            // hop to the main thread.
            bool delivered = !error;
            KRXPerformBlockOnMainThread([self, query, queue, handler, categories, events, delivered] {
                // Comes before the early returns below, so the events are settled for a failed
                // request and an empty reply as well as for a full one.
                self->_settlePendingPlayEvents(events, delivered);
                _KRXLog(5, kLog, "Radio client finished executing history sessions request with categories count [%ld].",
                        long(categories.size()));
                // A refused request is no empty history.
                if (!delivered) {
                    // The error is set before completing, so that it is already on the query when
                    // the handler runs.
                    query->setError(KRXRadioUtilites::serviceUnavailableError());
                    self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
                    return;
                }
                // Nothing to load, so the query finishes at once without setting results and
                // without a HistoryLoad.
                if (categories.empty()) {
                    self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
                    return;
                }
                self->_loadHistory(query, categories, queue, handler);
            });
        });
    });
}

// Wraps each history entry and starts them all loading, with a shared HistoryLoad to collect the
// answers. Called on the main thread once the history reply has arrived with at least one
// category.
void KRXRadioDataClient::_loadHistory(const QueryRef& query, const std::vector<pf::Ref<RadioHistoryCategory>>& categories,
                                      const Queue& queue, const Handler& handler) {
    // Shared by the timer's block and by the completion handler of each entry, which keep it alive
    // after this method returns.
    auto load = std::make_shared<HistoryLoad>();
    load->client = pf::Ref<KRXRadioDataClient>(this);
    load->query = query;
    load->queue = queue;
    load->handler = handler;
    load->startUptime = pf::Clock::currentUptime();
    for (const auto& category : categories) {
        std::vector<pf::Ref<KRXRadioHistoryItem>> items;
        for (const auto& entry : category->items())
            items.push_back(pf::make<KRXRadioHistoryItem>(pf::Ref<KRXDataClient>(this), entry, category));
        load->loaded.emplace_back(items.size(), false);
        // The size is read before the vector is moved into categories on the next line; after the
        // move it could no longer be relied on. The sum is complete before the first entry starts,
        // so an early answer cannot bring pending to zero while others are still to be started.
        load->pending += items.size();
        load->categories.emplace_back(category->name(), std::move(items));
    }
    // Categories can exist and all be empty. No entry would ever answer then, so the load is
    // finished here, with an empty result array, instead of waiting for the timer.
    if (load->pending == 0) {
        load->finish();
        return;
    }
    // Set before the entries start, so the limit covers the whole loading phase. It fires once at
    // most; finish() invalidates it if the entries are quicker.
    load->timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kHistoryLoadLimit, false, [load](pf::Timer*) { load->finish(); });
    for (size_t c = 0; c < load->categories.size(); ++c)
        for (size_t i = 0; i < load->categories[c].second.size(); ++i)
            load->categories[c].second[i]->loadWithCompletionHandler([load, c, i](bool ok) {
                // Answers after the limit are too late, whatever the timer has done so far.
                if (load->finished || pf::Clock::currentUptime() - load->startUptime >= kHistoryLoadLimit) return;
                // A failure is recorded and still counted. Three entries answering true, false,
                // true take pending from 3 to 0, and finish() runs on the third answer with two
                // tracks. An answer dropped by the check above does not count down, so the timer
                // ends the load in that case.
                load->loaded[c][i] = ok;
                if (--load->pending == 0) load->finish();
            });
}

void KRXRadioDataClient::handleWishListItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                                  const Handler& handler) {
    _KRXLog(5, kLog, "Radio client started executing wishlist query.");
    auto request = pf::make<RadioGetWishListRequest>();
    pf::Ref<KRXRadioDataClient> self(this);
    request->startWithCompletionHandler([self, query, queue, handler](const RadioTracks& tracks, const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([self, query, queue, handler, tracks, error] {
            _KRXLog(5, kLog, "Radio client finished executing wishlist query with track count [%lu] Error [%@].",
                    (unsigned long)tracks.size(), error);
            pf::Value items = pf::Value::array();
            for (const auto& track : tracks) items.append(pf::Value(pf::make<KRXRadioItem>(pf::Ref<KRXDataClient>(self), track)));
            // The results are set whatever the count, while the status follows the count alone:
            // one track or more is Finished, none is Failed. The error is only logged.
            query->setResults(items);
            self->_completeQueryWithStatusQueueCompletionHandler(
                query, items.count() ? kKRXDataQueryStatusFinished : kKRXDataQueryStatusFailed, queue, handler);
        });
    });
}

void KRXRadioDataClient::handleStationsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                             const Handler& handler) {
    // Optional, so that the presence of a name filter selects the search, not what the term
    // contains.
    std::optional<std::string> term;
    pf::Value genre;
    bool excludeFeatured = false;
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter()) continue;
        const std::string& property = filter->property();
        if (property == kKRXDataPropertyName) term = filter->value().stringValue();
        // A collections query is always sent to the top of the genre tree: its filter value is
        // replaced by 0. That is not null, so the genre path below is still taken, and there 0
        // also makes station IDs required.
        if (property == kKRXDataPropertyGenre) genre = query->queryType() == kKRXDataQueryTypeCollections ? pf::Value(0) : filter->value();
        if (property == kKRXDataPropertyStationIsFeatured) {
            // Both operators express the same wish: "equal false" and "differ true" exclude
            // featured stations, "equal true" and "differ false" keep them. Any other operator
            // leaves the flag unchanged.
            if (filter->op() == kKRXDataQueryFilterOpEqual) excludeFeatured = !filter->value().boolValue();
            if (filter->op() == kKRXDataQueryFilterOpDiffer) excludeFeatured = filter->value().boolValue();
        }
    }
    // The order sets the precedence: a name beats a genre, and a genre beats the featured list. A
    // query with both name and genre is a plain search, and the genre path does not receive
    // excludeFeatured.
    if (term) return _handleSearchStationsQueryWithSearchTermExcludeStationsCompletionQueueCompletionHandler(query, *term, excludeFeatured, queue, handler);
    if (!genre.isNull()) return _handleGenreStationsQueryWithGenreIdentifierCompletionQueueCompletionHandler(query, genre, queue, handler);
    _handleFeaturedStationsQueryExcludeFeaturedStationsCompletionQueueCompletionHandler(query, excludeFeatured, queue, handler);
}

void KRXRadioDataClient::_handleFeaturedStationsQueryExcludeFeaturedStationsCompletionQueueCompletionHandler(
    const QueryRef& query, bool excludeFeatured, const Queue& queue, const Handler& handler) {
    auto asValues = [](const auto& stations) {
        pf::Value values = pf::Value::array();
        for (const auto& station : stations) values.append(pf::Value(station));
        return values;
    };
    // Answered from the radio model without a request. The results are a flat list of stations
    // here, not the two sublists set below, and an empty list still counts as Finished.
    if (excludeFeatured) {
        pf::Value personal = asValues(_personalizedStations());
        query->setResults(personal);
        _KRXLog(5, kLog, "Radio client executed stations query with result count [%lu].", (unsigned long)personal.count());
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
        return;
    }
    auto request = pf::make<RadioGetFeaturedStationsRequest>();
    request->setDisableArtworkLoading(true);
    // Cached responses stay allowed unless a filter sets the caching strategy to exactly 2 with
    // the equal operator.
    bool noCache = false;
    for (const auto& filter : query->dataQueryFilters())
        if (filter->isQueryFilter() && filter->property() == kKRXDataPropertyCachingStrategy &&
            filter->op() == kKRXDataQueryFilterOpEqual && filter->value().intValue() == 2)
            noCache = true;
    request->setDisableCachedResponses(noCache);
    _KRXLog(5, kLog, "Radio client started executing featured request with Personalized stations.");
    pf::Ref<KRXRadioDataClient> self(this);
    request->startWithCompletionHandler([self, query, queue, handler, asValues](const RadioStations& stations,
                                                                               const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([self, query, queue, handler, stations, error, asValues] {
            // Read when the reply arrives, not when the query starts, so the list reflects the
            // model at that moment.
            pf::Value personal = asValues(self->_personalizedStations());
            pf::Value featured = pf::Value::array();
            // An error leaves featured empty but does not fail the query by itself. With an error
            // and three personalized stations the result is an empty list followed by a list of
            // three, and the status is Finished; only when both lists are empty does it fail.
            if (!error)
                for (const auto& station : stations) {
                    auto made = pf::make<KRXRadioStation>(pf::Ref<KRXDataClient>(self), station);
                    // Marks the featured stations as previews; the personalized ones are made
                    // without this call.
                    made->setIsPreviewStation(true);
                    featured.append(pf::Value(made));
                }
            _KRXLog(5, kLog, "Radio client executed stations query with [%lu] featured stations and [%lu] personalized stations.",
                    (unsigned long)featured.count(), (unsigned long)personal.count());
            if (featured.count() == 0 && personal.count() == 0) {
                self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
                return;
            }
            // Position carries the meaning: featured first, personalized second. Both lists are
            // present even if one is empty, so the indexes stay fixed.
            query->setResults(pf::Value::array({featured, personal}));
            self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
        });
    });
}

// Turns genre nodes into stations in their given order. When an identifier is required, a node
// whose ID reads as 0 is skipped; otherwise it is kept.
std::vector<pf::Ref<KRXStoreGenreRadioStation>> KRXRadioDataClient::_stationsForGenreDictionariesGenreIdentifierRequired(
    const pf::Value& nodes, bool identifierRequired) {
    std::vector<pf::Ref<KRXStoreGenreRadioStation>> stations;
    for (const auto& node : nodes.arrayValue()) {
        auto station = pf::make<KRXStoreGenreRadioStation>(pf::Ref<KRXDataClient>(this), node);
        if (identifierRequired && station->valueForProperty(kKRXDataPropertyID).intValue() == 0) continue;
        stations.push_back(station);
    }
    return stations;
}

void KRXRadioDataClient::_handleGenreStationsQueryWithGenreIdentifierCompletionQueueCompletionHandler(
    const QueryRef& query, const pf::Value& genre, const Queue& queue, const Handler& handler) {
    uint64_t parent = uint64_t(genre.intValue());
    // Only a request for genre 0 drops nodes without an ID. For a parent such as 25 the nodes are
    // all kept.
    bool required = genre.intValue() == 0;
    // The key bag decides which request is used. Both are held through the base type, which is why
    // one branch is converted explicitly: the two sides of the conditional need a common type.
    pf::Ref<RadioGetGenreTreeNodesRequest> request = radioKeyBagDict().containsKey("genres-url")
                                                         ? pf::Ref<RadioGetGenreTreeNodesRequest>(pf::make<RadioGenresRequest>(parent))
                                                         : pf::make<RadioGetGenreTreeNodesRequest>(parent);
    _KRXLog(5, kLog, "Radio client started executing genre request with ID [%@].", genre);
    pf::Ref<KRXRadioDataClient> self(this);
    request->startWithCompletionHandler([self, query, queue, handler, required](const pf::Value& reply) {
        KRXPerformBlockOnMainThread([self, query, queue, handler, required, reply] {
            auto asValues = [](const std::vector<pf::Ref<KRXStoreGenreRadioStation>>& stations) {
                pf::Value values = pf::Value::array();
                for (const auto& station : stations) values.append(pf::Value(station));
                return values;
            };
            int32_t status = kKRXDataQueryStatusFinished;
            // Grouped children win if the reply has both forms. Each group becomes its own list
            // and empty ones are dropped, so groups of 4, 0 and 2 stations give two lists.
            if (reply.containsKey("grouped-children")) {
                pf::Value groups = pf::Value::array();
                for (const auto& group : reply["grouped-children"].arrayValue()) {
                    pf::Value stations = asValues(self->_stationsForGenreDictionariesGenreIdentifierRequired(group, required));
                    if (stations.count()) groups.append(stations);
                }
                query->setResults(groups);
            } else if (reply.containsKey("children")) {
                pf::Value list = pf::Value::array();
                // A genre that has a station of its own is listed ahead of its children, under a
                // name built from the localized format. It is added directly, so the ID
                // requirement does not apply to it.
                if (reply.containsKey("station-dict")) {
                    // Changes are made on a copy because reply is still needed: its children are
                    // read again right after they have been removed from top.
                    pf::Value top = reply;
                    top.removeObjectForKey("children");
                    top.setObjectForKey(pf::format(localizedStoreString("RadioGenreTopLevelNameFormat"), reply["name"]), "name");
                    list.append(pf::Value(pf::make<KRXStoreGenreRadioStation>(pf::Ref<KRXDataClient>(self), top)));
                }
                for (const auto& station : self->_stationsForGenreDictionariesGenreIdentifierRequired(reply["children"], required))
                    list.append(pf::Value(station));
                // Wrapped in an outer array so that the results are a list of lists, as with
                // grouped children. Here the inner list is kept even when it is empty.
                query->setResults(pf::Value::array({list}));
            } else {
                // The handler gets no error object, so a reply with neither key is how a failure
                // shows. No results are set on this path.
                status = kKRXDataQueryStatusFailed;
            }
            _KRXLog(5, kLog, "Radio client executed genre request with result count [%lu].", (unsigned long)query->results().count());
            self->_completeQueryWithStatusQueueCompletionHandler(query, status, queue, handler);
        });
    });
}

void KRXRadioDataClient::_handleSearchStationsQueryWithSearchTermExcludeStationsCompletionQueueCompletionHandler(
    const QueryRef& query, const std::string& term, bool excludeFeatured, const Queue& queue, const Handler& handler) {
    auto request = pf::make<RadioSearchRequest>(term);
    request->setExcludeFeaturedStations(excludeFeatured);
    // Taken before the request is started, so the date handed on with the results marks the start
    // of the search and not the arrival of the reply.
    pf::Date start = pf::Date::now();
    _KRXLog(5, kLog, "Radio client started executing search for [%@].", term);
    pf::Ref<KRXRadioDataClient> self(this);
    // Captures by copy, including the request itself: the block below still needs it for the raw
    // response and for each results section.
    request->startWithSearchCompletionHandler([=](const pf::Value& sections, const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([=] {
            _KRXLog(5, kLog, "Radio client finished executing search for [%@] with error [%@].", term, error);
            // The query may have been cancelled while the search was under way. The handler is
            // still queued, provided there is both a queue and a handler, but no results are set
            // and the status stays Cancelled because the usual completion is skipped.
            if (query->status() == kKRXDataQueryStatusCancelled) {
                if (queue && handler) queue->async(handler);
                return;
            }
            auto results = pf::make<KRXRadioSearchResults>();
            results->searchTerm = term;
            results->startDate = start;
            results->unparsedResponseDictionary = request->unparsedResponseDictionary();
            for (const auto& section : sections.arrayValue())
                results->sections.push_back(pf::make<KRXRadioSearchResultsSection>(self, request, section));
            // The results array holds a single KRXRadioSearchResults object; the sections are
            // inside it, in the order of the reply.
            query->setResults(pf::Value::array({pf::Value(results)}));
            self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
        });
    });
}
