/*
 * Loads movie trailers in the background and serves them as one collection per movie. load()
 * starts a task that fetches and parses the feeds one after another; the parser's delegate hands
 * each finished trailer to _addMediaAsset, which groups it by movie. The status steers it all: a
 * load starts only from idle, trailers are accepted only while loading, and a loaded notification
 * goes out only after success. The recursive _providerLock guards the collections and the status
 * decisions of a load, but is not held while a feed is fetched.
 */
#include "media/trailers/GXMovieTrailersProvider.h"

#include "media/model/GXMediaType.h"
#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "media/trailers/GXTrailerDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/XMLParser.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXResolution.h"

namespace {

constexpr const char* kStoreFrontFeeds = "143441";
constexpr const char* kCollectionEntity = "GXMovieTrailerCollection";
// The store bag's feeds by resolution, when the store names its own.
constexpr const char* kBagFeedsKey = "movie-trailer-feeds";

// The flag is separate from the value because an empty value is also a valid outcome, that of a
// file that could not be read.
struct Configuration {
    std::mutex lock;
    bool read = false;
    pf::Value value;
};

Configuration& sharedConfiguration() {
    // Allocated once and never freed, so it stays usable for a worker thread that is still running
    // while statics are destroyed at exit.
    static auto* configuration = new Configuration;
    return *configuration;
}

pf::Value readConfiguration() {
    const std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("Trailers", "plist");
    pf::Ref<pf::Error> error;
    pf::Value read = path.empty() ? pf::Value() : pf::propertyListWithContentsOfFile(path, &error);
    // A missing file, an unreadable one and one whose top level is no dictionary all end here with
    // an empty value.
    if (!read.isDictionary()) {
        _KRXLog(3, kKRXSystemLog, "MOVIE TRAILERS: Unable to read trailers configuration file.");
        return {};
    }
    return read;
}

// A feed's address as the log may show it: no query.
std::string loggable(const pf::URL& url) {
    // A port of 8080 is written as ":8080"; zero or a negative number adds nothing.
    const std::string port = url.port() > 0 ? ":" + std::to_string(url.port()) : std::string();
    return url.scheme() + "://" + url.host() + port + url.path();
}

}  // namespace

pf::Value GXMovieTrailersProvider::configuration() {
    Configuration& shared = sharedConfiguration();
    // Held during the read as well, so callers arriving together cause one read and the later ones
    // get its result.
    std::lock_guard guard(shared.lock);
    if (!shared.read) {
        shared.value = readConfiguration();
        // Set after a failed read too: the file is not tried again and the failure is logged once.
        shared.read = true;
    }
    return shared.value;
}

void GXMovieTrailersProvider::_setConfigurationForTesting(std::optional<pf::Value> configuration) {
    Configuration& shared = sharedConfiguration();
    std::lock_guard guard(shared.lock);
    // Passing no value clears the flag, so the next configuration() call reads the file again;
    // passing one, even an empty one, keeps the file from being read.
    shared.read = configuration.has_value();
    shared.value = configuration.value_or(pf::Value());
}

GXMovieTrailersProvider::GXMovieTrailersProvider() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMovieTrailersProvider::_networkStatusChanged, pf::kNetworkAvailabilityChangedNotification, nullptr);
    // Starts as unavailable and lets the handler decide: with internet it moves on to idle at
    // once, without it nothing changes. The handler does not use its argument, so null is fine.
    setStatus(kGXMediaProviderStatusNetworkUnavailable);
    _networkStatusChanged(nullptr);
}

GXMovieTrailersProvider::~GXMovieTrailersProvider() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    unloadIfLoaded();
}

pf::Value GXMovieTrailersProvider::mediaTypes() const { return pf::Value::array({pf::Value(GXMediaType::movieTrailer())}); }

pf::Value GXMovieTrailersProvider::mediaForEntityName(const std::string& entityName) {
    // An unknown entity name gives an empty value, whereas the known one gives an array, possibly
    // without entries.
    if (entityName != kCollectionEntity) return {};
    std::lock_guard guard(_providerLock);
    pf::Value list = pf::Value::array();
    for (const auto& collection : _mediaCollections) list.append(pf::Value(collection));
    return list;
}

void GXMovieTrailersProvider::_networkStatusChanged(pf::Notification*) {
    const bool internet = pf::NetworkUtilities::isInternetAvailable();
    const int32_t stored = storedStatus();
    // Only idle and unavailable are swapped here. A network change during a load or after it
    // leaves the status alone, so trailers already loaded stay available.
    if (internet && stored == kGXMediaProviderStatusNetworkUnavailable) {
        setStatus(kGXMediaProviderStatusIdle);
    } else if (!internet && stored == kGXMediaProviderStatusIdle) {
        setStatus(kGXMediaProviderStatusNetworkUnavailable);
        _KRXForceLog(5, "GXLog", "Internet connection reported as down, provider marked as unavailable");
    }
}

int32_t GXMovieTrailersProvider::load() {
    std::lock_guard guard(_providerLock);
    _lastError = 0;
    const int32_t current = status();
    if (current == kGXMediaProviderStatusNetworkUnavailable) {
        // Passes through the failed status and returns to unavailable, from where the network
        // handler can lift the provider to idle later.
        setStatus(kGXMediaProviderStatusLoadFailed);
        setStatus(kGXMediaProviderStatusNetworkUnavailable);
        return kGXMediaProviderStatusNetworkUnavailable;
    }
    // A second call while loading or loaded starts nothing and just reports the present status.
    if (current != kGXMediaProviderStatusIdle) return current;
    setStatus(kGXMediaProviderStatusLoading);
    // The task holds the provider until the feeds are read: the load must end in a status.
    pf::Ref<GXMovieTrailersProvider> self(this);
    pf::Ref<GXAsyncTask> task = GXAsyncTask::taskWithBlock([self] { self->_loadTrailers(); });
    // Registered before run(), so that even a task that finishes at once is noticed; passing the
    // task as object limits the observer to this load.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMovieTrailersProvider::_postLoadedNotification, GXTaskCompleteNotification, task.get());
    task->run();
    return kGXMediaProviderStatusLoading;
}

pf::Value GXMovieTrailersProvider::feeds() {
    // The store front's own feeds come first; without a store (or with a bag that names none)
    // the shipped configuration's.
    pf::Value named = QVURLBag::URLBagForContext()->valueForKeyError(kBagFeedsKey);
    // An empty dictionary from the bag counts as naming no feeds, so the configuration is used
    // then too.
    if (named.isDictionary() && named.count() > 0) return named;
    return configuration()[kStoreFrontFeeds];
}

void GXMovieTrailersProvider::_loadTrailers() {
    // The class name is needed: inside its own initializer, plain feeds would already mean the
    // local variable.
    const pf::Value feeds = GXMovieTrailersProvider::feeds();
    // Feeds are read in key order as given here, which decides whose trailer gets into a
    // collection first and so whose title and other values the collection shows.
    for (const std::string& key : feeds.allKeys()) {
        const pf::Value& address = feeds[key];
        // An entry that is no string or is empty is skipped without touching _lastError; the other
        // feeds are still read.
        if (!address.isString() || address.stringValue().empty()) continue;
        _loadTrailersWithResolutionForURL(GXResolution::typeForString(key), pf::URL::URLWithString(address.stringValue()));
    }
    // Taken only now, so that slow downloads do not block callers that list the collections or
    // unload.
    std::lock_guard guard(_providerLock);
    if (_mediaCollections.empty()) {
        // Also with no feed configured: a load always ends in a status the screens can show.
        setStatus(kGXMediaProviderStatusLoadFailed);
        setStatus(kGXMediaProviderStatusIdle);
        return;
    }
    if (storedStatus() == kGXMediaProviderStatusIdle) {
        _mediaCollections.clear();
        _collectionsByMovieID.clear();
    } else if (storedStatus() == kGXMediaProviderStatusLoading) {
        // One feed with a movie is enough: if three of four feeds fail, the load still ends as
        // loaded, with _lastError keeping the last code recorded.
        setStatus(kGXMediaProviderStatusLoaded);
    }
}

void GXMovieTrailersProvider::_loadTrailersWithResolutionForURL(const pf::Ref<GXResolution>& resolution,
                                                                const pf::URL& url) {
    pf::Ref<pf::Error> error;
    // The feeds are the store's: its servers are trusted as the store's requests trust them.
    pf::URLRequest request(url);
    request.setExtraTrustAnchorFile(QVStoreConfiguration::extraTrustAnchorFile());
    // A feed larger than the reader takes is dropped as it arrives, not gathered first.
    request.setMaximumBodyLength(pf::XMLParser::kMaximumDocumentSize);
    std::optional<pf::Bytes> content =
        pf::URLConnection::sendSynchronousRequestReturningResponseError(request, nullptr, &error);
    // No answer and an empty body are treated alike; the fetch error is logged in addition when
    // there is one.
    if (!content || content->empty()) {
        _lastError = kLastErrorNoData;
        _KRXLog(3, kKRXSystemLog, "Trailers url [%@] does not contain any data, abandoning xml parse", loggable(url));
        if (error) _KRXLog(3, kKRXSystemLog, "Trailers URL fetch error %ld: %@", long(error->code()), error->localizedDescription());
        return;
    }
    pf::Ref<pf::XMLParser> parser = pf::XMLParser::initWithData(std::move(*content));
    if (!parser) {
        _lastError = kLastErrorUnreadable;
        _KRXLog(3, kKRXSystemLog, "URL [%@] could not be parsed, trailers unavailable", loggable(url));
        return;
    }
    auto delegate = GXTrailerDelegate::initWithMediaProviderResolution(pf::Ref<GXMovieTrailersProvider>(this), resolution);
    // The delegate needs the parser to stop it when a trailer is refused.
    delegate->setWeakReferenceToParser(parser.get());
    parser->setShouldProcessNamespaces(false);
    parser->setDelegate(delegate.get());
    // Only an oversized document is recorded here. Other parse failures, including the stop the
    // delegate asks for, leave _lastError as it was, and movies handed over before the failure
    // stay.
    if (!parser->parse() && parser->parserError() &&
        parser->parserError()->code() == pf::XMLParser::kErrorDocumentTooLarge) {
        _lastError = kLastErrorUnreadable;
        _KRXLog(3, kKRXSystemLog, "Movie trailers parser failed with exception: %@", parser->parserError()->localizedDescription());
    }
    // The parser was given a bare pointer, and the delegate, declared later, is released before
    // the parser; clearing it leaves no dangling pointer in between.
    parser->setDelegate(nullptr);
}

// The first trailer with a given ID opens a collection, later ones with that ID join it: a movie
// present in three feeds ends as one collection of three. False tells the delegate to stop
// parsing.
bool GXMovieTrailersProvider::_addMediaAsset(const pf::Ref<GXMovieTrailer>& trailer) {
    std::lock_guard guard(_providerLock);
    if (!trailer || storedStatus() != kGXMediaProviderStatusLoading) return false;
    std::optional<std::string> identifier = trailer->assetID();
    if (!identifier) return false;
    auto found = _collectionsByMovieID.find(*identifier);
    if (found != _collectionsByMovieID.end()) {
        found->second->addObject(trailer);
        return true;
    }
    auto collection = pf::make<GXMovieTrailerCollection>(pf::IRef<GXMediaProvider>(this));
    collection->addObject(trailer);
    // The list keeps the order in which movies were first seen, the map finds them by ID; both
    // must be changed together.
    _mediaCollections.push_back(collection);
    _collectionsByMovieID.emplace(*identifier, collection);
    return true;
}

void GXMovieTrailersProvider::_postLoadedNotification(pf::Notification* notification) {
    // The observer was added for one task, so it is removed when that task completes; the next
    // load adds its own.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXTaskCompleteNotification,
                                                                      notification->object());
    if (status() == kGXMediaProviderStatusLoaded) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMovieTrailersLoadedNotification, this);
    }
}

int32_t GXMovieTrailersProvider::unload() {
    std::lock_guard guard(_providerLock);
    _mediaCollections.clear();
    _collectionsByMovieID.clear();
    // Leaving the loading status makes a running load's next trailer be refused, which ends the
    // parse of that feed.
    setStatus(kGXMediaProviderStatusIdle);
    return kGXMediaProviderStatusIdle;
}

int32_t GXMovieTrailersProvider::errorCodeForProvider() const {
    const int32_t current = status();
    // The last recorded failure decides: a feed without data followed by an unreadable one gives
    // 700, the reverse order 502. Before any load the result is 700 as well, so the code says
    // something only after a failed one.
    if (current == kGXMediaProviderStatusIdle) return _lastError == kLastErrorNoData ? 502 : 700;
    if (current == kGXMediaProviderStatusNetworkUnavailable) return 505;
    return GXNetworkMediaProvider::errorCodeForProvider();
}
