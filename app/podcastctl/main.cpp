// podcastctl --root R [--cache NAME] [--account NAME --password TEXT] COMMAND
//
// Runs the podcast manager against the stand-ins the service preferences of box root R name, as
// a second device of the account: its key-value cache is a folder of its own under R's
// application-support folder, new for each run (and removed after it) unless --cache names one.
// The account defaults to the stand-in store's own. Commands:
//   list                 one line per subscription: "ID TITLE"
//   subscribe ID         subscribes to the store's podcast ID
//   unsubscribe ID
//   order ID...          stores that order of the subscriptions
//   stations             one line per station: "UUID TITLE"
//   episodes UUID        one line per episode of the station: "ID RELEASE-DATE URL"
//   artwork              one line per subscription: "ID URL"
// Exits 0 on success, 1 when the account or the store cannot be reached, 2 for a bad command line.

#include "app/vimmera/ServicePreferences.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVStoreConfiguration.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: podcastctl --root R [--cache NAME] [--account NAME --password TEXT]\n"
                 "                  list | subscribe ID | unsubscribe ID | order ID... | stations | episodes UUID | artwork\n";
    return 2;
}

// Turns the main loop until `done`; false after two minutes (a service that never answered).
bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) pf::RunLoop::main()->runOnce(0.05);
    return done();
}

pf::Ref<KRXFavorite> podcastOf(const std::string& id) {
    return pf::make<KRXStoreFavorite>(pf::Value::dictionary(
        {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", id}, {"fav.title", id}, {"store.item-type", 6}}));
}

bool isStoreID(const std::string& text) { return KRXPodcastItemIDNumber(text).has_value(); }

std::string freshCacheName() {
    std::random_device random;
    return "podcastctl-" + std::to_string(random()) + std::to_string(random());
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> root, cache;
    std::string account = "alice", password = "secret";
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) root = argv[++i];
        else if (argument == "--cache" && i + 1 < argc) cache = argv[++i];
        else if (argument == "--account" && i + 1 < argc) account = argv[++i];
        else if (argument == "--password" && i + 1 < argc) password = argv[++i];
        else if (!argument.empty() && argument[0] == '-') return usage();
        else command.push_back(argument);
    }
    if (!root || command.empty()) return usage();
    const std::string& verb = command[0];
    const bool known = (verb == "list" || verb == "stations" || verb == "artwork") ? command.size() == 1
                       : (verb == "subscribe" || verb == "unsubscribe")       ? command.size() == 2 && isStoreID(command[1])
                       : verb == "episodes"                                     ? command.size() == 2
                       : verb == "order"                                        ? std::all_of(command.begin() + 1, command.end(), isStoreID)
                                                                                : false;
    if (!known) return usage();

    pf::setBoxRoot(*root);
    KRXLogInitialize("podcastctl", {});
    vimmera::applyServicePreferences();
    if (!QVStoreConfiguration::isStoreConfigured()) {
        std::cerr << "podcastctl: the root names no store\n";
        return 1;
    }
    KRXStoreFavoritesCatalog::install();

    const std::string cacheName = cache.value_or(freshCacheName());
    auto store = KRXKeyValueStore::initWithDomainDirectory(KRXPodcastManager::kDomain, cacheName);
    auto defaults = KRXKeyValueStore::initWithDomainDirectory("com.zelto.vimmera", cacheName);
    if (!store || !defaults) {
        std::cerr << "podcastctl: cannot use the cache " << cacheName << "\n";
        return 1;
    }
    store->setUsesCompression(true);
    const std::string cacheFolder = KRXKeyValueStore::databaseDirectoryNamed(cacheName);
    struct RemoveFreshCache {
        bool fresh;
        std::string folder;
        ~RemoveFreshCache() {
            std::error_code ignored;  // a folder left behind is only untidy
            if (fresh) std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{!cache, cacheFolder};

    std::optional<bool> signedIn;
    KRXStoreAccountManager::sharedInstance()->authenticateAccountNamePasswordCodeCompletion(
        account, password, "", [&](bool success, pf::Ref<pf::Error>) { signedIn = success; });
    if (!runUntil([&] { return signedIn.has_value(); }) || !*signedIn) {
        std::cerr << "podcastctl: cannot sign in as " << account << "\n";
        return 1;
    }
    KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
    if (!runUntil([] { return KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); })) {
        std::cerr << "podcastctl: the key-value service is not available\n";
        return 1;
    }

    auto manager = pf::make<KRXPodcastManager>(store, defaults);
    KRXPodcastManager::setSingleton(manager);
    manager->start();
    if (!runUntil([&] { return !manager->isMigrating(); })) return 1;

    bool done = false;
    auto settle = [&](int64_t pid) { return runUntil([&] { return !manager->hasInflightStatusForItemID(pid); }); };
    if (verb == "subscribe" || verb == "unsubscribe") {
        auto favorite = podcastOf(command[1]);
        const int64_t pid = *KRXPodcastItemIDNumber(command[1]);
        if (verb == "subscribe") manager->subscribe(favorite);
        else manager->unsubscribe(favorite);
        if (!settle(pid)) return 1;
        // The write goes to the service before the program ends.
        bool written = false;
        store->objectForKeyOptionCompletionHandler(KRXPodcastManager::kSubscriptionsKey, 1,
                                                   [&](pf::Value, bool) { written = true; });
        return runUntil([&] { return written; }) && manager->isSubscribedToItemID(pid) == (verb == "subscribe") ? 0 : 1;
    }
    if (verb == "order") {
        std::vector<pf::Ref<KRXFavorite>> order;
        for (size_t i = 1; i < command.size(); ++i) order.push_back(podcastOf(command[i]));
        manager->saveWithOrder(order);
        bool written = false;
        manager->_updateSubscriptionsFromKVSWithCompletion([&] { written = true; });
        return runUntil([&] { return written; }) ? 0 : 1;
    }
    if (verb == "list") {
        manager->fetchSubscriptions([&](std::vector<pf::Ref<KRXPodcastFavorite>> favorites) {
            for (const auto& favorite : favorites) std::cout << favorite->itemID() << " " << favorite->title() << "\n";
            done = true;
        });
    } else if (verb == "artwork") {
        manager->fetchSubscriptionImageUrls([&](std::map<int64_t, std::string> urls) {
            for (const auto& [id, url] : urls) std::cout << id << " " << url << "\n";
            done = true;
        });
    } else if (verb == "stations") {
        manager->fetchStations([&](pf::Value stations) {
            for (const auto& station : stations.arrayValue())
                std::cout << station["uuid"].stringValue() << " " << station["title"].stringValue() << "\n";
            done = true;
        });
    } else if (verb == "episodes") {
        manager->fetchStations([&](pf::Value stations) {
            pf::Value wanted;
            for (const auto& station : stations.arrayValue())
                if (station["uuid"].stringValue() == command[1]) wanted = station;
            // A built-in station works without a stored definition.
            if (wanted.isNull()) wanted = pf::Value::dictionary({{"uuid", command[1]}});
            manager->fetchSubscriptionsForStationCompletionBlock(wanted, [&](pf::Value episodes) {
                for (const auto& episode : episodes.arrayValue()) {
                    std::string url;
                    for (const char* kind : {"standard-audio", "standard-video"})
                        if (url.empty()) url = episode["store-offers"][kind]["asset-url"].stringValue();
                    std::cout << episode["id"].description() << " " << episode["release-date"].description() << " " << url
                              << "\n";
                }
                done = true;
            });
        });
    }
    return runUntil([&] { return done; }) ? 0 : 1;
}
