// The channel's data by hand, against the stand-in video service started in a box root of its own:
//   yt-probe sandbox feed featured|most-viewed|most-recent|top-rated
// prints each playable video of the feed's first page (id, title, media URL, whether it is
// restricted here), then the feed's total;
//   yt-probe sandbox signin USER PASSWORD
// signs a new channel account in and prints whether it may see restricted videos;
//   yt-probe sandbox history
// plays the first three videos of the most viewed feed, then, as after a restart, reads the
// history back, fetches its videos again and prints them newest first, then the history's file.
#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAuthenticator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/videoservice/VideoServiceStandIn.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticationManager.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/YTAccountManager.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: yt-probe sandbox feed featured|most-viewed|most-recent|top-rated\n"
                         "       yt-probe sandbox signin USER PASSWORD\n"
                         "       yt-probe sandbox history\n");
    return 2;
}

// Loads the document; false, told on stderr, when it failed or got no answer.
bool loaded(WQUYTDocument* document) {
    bool done = false;
    document->loadWithCompletionHandler([&](WQUYTDocument*) { done = true; });
    if (!vtest::runMainLoopUntil([&] { return done; })) {
        std::fprintf(stderr, "no answer\n");
        return false;
    }
    if (document->error()) {
        std::fprintf(stderr, "failed: %s\n", document->error()->description().c_str());
        return false;
    }
    return true;
}

pf::Ref<WQUYTVideosDocument> firstPage(int32_t type) {
    auto document = WQUYTVideosDocumentSpec::videosDocumentSpecForType(type)->videosDocument();
    document->setStartIndex(1);
    document->setCount(20);
    return loaded(document.get()) ? document : nullptr;
}

int feed(int32_t type) {
    auto document = firstPage(type);
    if (!document) return 1;
    for (const auto& video : document->videos())
        std::printf("%s | %s | %s | %s\n", video->assetID().value_or("").c_str(), video->title().value_or("").c_str(),
                    video->mediaURL().value_or("").c_str(), video->isInappropriate() ? "YES" : "NO");
    std::printf("total %d\n", document->totalVideos());
    return 0;
}

int history() {
    auto played = firstPage(WQUYTFeedTypeMostViewed);
    if (!played || played->videos().size() < 3) return 1;
    {
        auto manager = pf::make<WQUYTHistoryManager>();
        for (size_t i = 0; i < 3; ++i)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTVideoWasPlayedNotification,
                                                                                played->videos()[i].get());
    }
    auto manager = pf::make<WQUYTHistoryManager>();
    auto fetched = WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs(manager->historyForCurrentAccount())->videosDocument();
    if (!loaded(fetched.get())) return 1;
    for (const auto& video : fetched->videos())
        std::printf("%s | %s\n", video->assetID().value_or("").c_str(), video->title().value_or("").c_str());
    std::printf("history file %s\n", WQUYTHistoryManager::historyPathForAccountKey(kWQUYTHistoryFolderName).c_str());
    return 0;
}

int signIn(const std::string& user, const std::string& password) {
    // The probe's box has no network of its own to look at: the stand-in is on the loopback.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    GXAccountManager::sharedInstance()->setupAccounts();
    auto manager = pf::make<WQUYTAuthenticationManager>();
    GXAuthenticationManager::registerManager(manager);
    auto authenticator = manager->selectAuthenticator(nullptr);
    auto* channel = dynamic_cast<WQUYTAuthenticator*>(authenticator.get());
    if (!channel) return 1;
    channel->setUser(user);
    channel->setPassword(password);
    channel->authenticate();
    vtest::runMainLoopUntil([&] { return YTAccountManager::loggedIn(); }, 2);
    vtest::runMainLoopUntil([&] { return !channel->isAuthenticating(); });
    if (!YTAccountManager::loggedIn()) {
        std::printf("not signed in\n");
        return 1;
    }
    std::printf("signed in %s, restricted videos %s\n", YTAccountManager::currentAccountName().value_or("").c_str(),
                YTAccountManager::currentAccountAllowsInappropriate() ? "YES" : "NO");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "sandbox") return usage();
    const std::string command = argv[2];
    if (!(command == "feed" && argc == 4) && !(command == "signin" && argc == 5) && !(command == "history" && argc == 3))
        return usage();
    const std::map<std::string, int32_t> feeds = {{"featured", WQUYTFeedTypeFeatured},
                                                  {"most-viewed", WQUYTFeedTypeMostViewed},
                                                  {"most-recent", WQUYTFeedTypeMostRecent},
                                                  {"top-rated", WQUYTFeedTypeTopRated}};
    auto chosen = command == "feed" ? feeds.find(argv[3]) : feeds.end();
    if (command == "feed" && chosen == feeds.end()) return usage();

    char pattern[] = "/tmp/vimmera-yt-probe-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    setenv("VIMMERA_ROOT", root.c_str(), 1);
    int status;
    {
        pf::RunLoop::main();
        vtest::VideoServiceStandIn service;
        if (!service.isRunning()) {
            std::fprintf(stderr, "the stand-in service did not start\n");
            status = 1;
        } else {
            status = command == "feed"    ? feed(chosen->second)
                     : command == "history" ? history()
                                            : signIn(argv[3], argv[4]);
        }
    }
    std::filesystem::remove_all(root);
    return status;
}
