// Opens the full-screen photo browser by hand, headless, over the personal stream of the
// stand-in cloud service:
//   photo-fullscreen --root R --url http://127.0.0.1:PORT [--person ID] [--type 0|1|2] [--events E] --screenshot OUT.png
// signs the person in with the personal stream on, connects the cloud photo data client, asks
// for the stream's photos and shows them in the browser (its blocks answered from the items),
// plays E's presses ("<seconds> <button>" a line: Select enters comments, Down and Up scroll,
// Menu returns), printing the browser's mode and photo after each, and writes the screen.
#include "app/vimmera/UIHarness.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXPhotoDetailView.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/tools/PhotoToolSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Browser = KRXFullScreenPhotoBrowserController;

// Longer than a change of mode: two cross-fades and the movement.
constexpr double kModeChangeLength = 1.5;

// Returns 2, the status for a run that could not begin: bad arguments or an unreadable script. A
// run that fails later, for want of a connection or of photos, ends with 1.
int usage() {
    std::fprintf(stderr, "usage: photo-fullscreen --root R --url http://127.0.0.1:PORT [--person ID] [--type 0|1|2] "
                         "[--events FILE] --screenshot OUT.png\n");
    return 2;
}

// The stream's photos, as the data client answers them.
std::vector<pf::Ref<KRXDataItem>> streamPhotos(KRXHalvernDataClient& client, const std::string& person) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, pf::Value(person)));
    // Atomic because the handler runs on the global queue while this thread waits in spinUntil.
    std::atomic<bool> done{false};
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::global(),
                                                                       [&] { done = true; });
    vtest::spinUntil([&] { return done.load(); }, 60);
    std::vector<pf::Ref<KRXDataItem>> photos;
    // Entries that are not data items are dropped here, so the list holds no null and its length
    // is the number of photos that can be shown.
    for (const auto& entry : query->results().arrayValue())
        if (auto item = entry.objectValueAs<KRXDataItem>()) photos.push_back(item);
    return photos;
}

// Dereferences the detail view unchecked, so it may be called only once the browser has one; main
// calls it after the push. Photos are printed counting from one: index 0 of 12 photos reads "photo
// 1 of 12".
void describe(const Browser& browser) {
    const KRXPhotoDetailView& view = *browser.photoDetailView();
    std::printf("%s photo %d of %zu (%s)\n", view.carouselType() == KRXPhotoCarouselTypeComments ? "comments" : "full screen",
                browser.selectedIndex() + 1, browser.photos().size(), view.transitionState().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, url, person = "123", events, screenshot;
    int type = KRXFullScreenPhotoBrowserTypeSwitchable;
    // Arguments are taken in pairs, a flag and its value. A flag left alone at the end never
    // enters the loop; the parity check below catches it.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--root") root = argv[i + 1];
        else if (flag == "--url") url = argv[i + 1];
        else if (flag == "--person") person = argv[i + 1];
        else if (flag == "--type") type = std::atoi(argv[i + 1]);
        else if (flag == "--events") events = argv[i + 1];
        else if (flag == "--screenshot") screenshot = argv[i + 1];
        else return usage();
    }
    // argv[0] plus whole pairs makes argc odd: three pairs give 7. An even argc means a flag
    // without its value, or no program name at all.
    if (argc % 2 == 0 || root.empty() || url.empty() || screenshot.empty() || type < 0 || type > 2) return usage();
    // Read before anything is signed in or created, so a bad script ends the run with nothing
    // done.
    const auto script = eventsOrNone(events, "photo-fullscreen");
    if (!script) return 2;

    (void)pf::createDirectory(root, true);
    // Set before the accounts, the settings and the client are first touched, so that none of them
    // starts out under another root.
    pf::setBoxRoot(root);
    vtest::CloudAccountManager accounts;
    vtest::signInCloudAccount(accounts, person, url)->markAccountOptionsAsSet();
    // The stream is switched on before the client is made, so the client does not come up with the
    // feature off.
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    auto client = pf::make<KRXHalvernDataClient>();
    std::atomic<int> updates{0};
    // Added before connect(), so an update posted while connecting is counted too. Naming the
    // client as the object keeps out the same notification from other clients.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientDataUpdateNotification, client.get(), nullptr, [&](pf::Notification*) { ++updates; });
    client->connect();
    // Read straight after connect() with no wait between, so a connection still under way at this
    // point counts as failed.
    if (client->status() != kKRXDataClientStatusConnected) {
        std::fprintf(stderr, "photo-fullscreen: cannot connect\n");
        return 1;
    }
    // The result of this wait is not looked at. If no update comes in time the query is still
    // made, and an empty answer ends the run below.
    vtest::spinUntil([&] { return updates.load() >= 1; }, 30);
    // The blocks given to the browser capture this list by reference and index into it, so it must
    // outlive the browser and keep its order.
    const std::vector<pf::Ref<KRXDataItem>> items = streamPhotos(*client, person);
    std::printf("%zu photos\n", items.size());
    if (items.empty()) return 1;

    vimmera::UIHarness::Options options;
    // Made after the last early return, so that a bundle once made reaches endTool.
    options.bundlePath = bundleWithShippedTexts("photo-fullscreen");
    int status = 0;
    {
        // The harness, the browser and the assets live in this inner block, so they are gone
        // before endTool is given the bundle's path. The status is declared outside to survive
        // them.
        vimmera::UIHarness harness(options);
        // A photo is its index among the items.
        std::vector<pf::Ref<GXStreamingPhotoAsset>> assets;
        std::vector<pf::Value> photos;
        for (size_t i = 0; i < items.size(); ++i) {
            // Assets, photo values and items are filled in step: the photo with value 2 is
            // items[2] and assets[2]. The blocks below rely on that to find their way back from a
            // photo.
            assets.push_back(GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(items[i], client));
            photos.emplace_back(int64_t(i));
        }
        auto browser = Browser::initWithType(type);
        browser->setShouldDisplayFullScreenCommentsBadge(true);
        // This and the other blocks are set before the push and before the photos are handed over,
        // so the browser has them as soon as it has something to ask about.
        browser->setPhotoDetails([&](const pf::Value& photo) {
            Browser::PhotoDetails details;
            const auto& item = items[size_t(photo.intValue())];
            details.isVideo = item->valueForProperty(kKRXDataPropertyMediaType).objectValue() ==
                              pf::Ref<pf::Object>(kKRXDataTypeVideo);
            details.commentStatus = item->valueForProperty(kKRXDataPropertyTotalCommentCount).intValue() > 0 ? 1 : 0;
            return details;
        });
        browser->setPhotoAssetDetails([&](const pf::Value& photo) {
            const size_t i = size_t(photo.intValue());
            // An item without a usable size is answered as 0 by 0 instead of ending the run.
            const pf::Size size = pf::sizeFromValue(items[i]->valueForProperty(kKRXDataPropertyAssetImageSize)).value_or(pf::Size{});
            return Browser::PhotoAssetDetails{float(size.width), float(size.height),
                                              assets[i] ? assets[i]->imageProxy() : nullptr};
        });
        browser->setPhotoMetadataDetails([&](const pf::Value& photo, int32_t*) {
            Browser::PhotoMetadataDetails details;
            const auto& item = items[size_t(photo.intValue())];
            const pf::Value name = item->valueForProperty(kKRXDataPropertyFullName);
            // A property the item lacks leaves the field at its default, so a missing name or like
            // is not turned into an answer of its own.
            if (!name.isNull()) details.contributorLine = name.stringValue();
            const pf::Value liked = item->valueForProperty(kKRXDataPropertyLiked);
            if (!liked.isNull()) details.liked = liked.boolValue();
            details.totalCommentCount = uint32_t(item->valueForProperty(kKRXDataPropertyTotalCommentCount).intValue());
            return details;
        });
        // The items are already in memory, so there is nothing to fetch first: the browser is told
        // at once to reload.
        browser->setOnMetadataRequiresUpdate([](Browser& b) { b.reloadPhotoMetadata(); });
        browser->setOnPhotoSelection([](Browser& b) { std::printf("selected photo %d\n", b.selectedIndex() + 1); });
        browser->setOnMarkCommentsAsViewed([](Browser&, int32_t index) { std::printf("comments viewed: photo %d\n", index + 1); });
        harness.pushController(browser);
        browser->setPhotosInitialIndex(photos, 0);
        // The images come from the stand-in over loopback.
        for (int i = 0; i < 40; ++i) {
            // Forty rounds with a 50 ms sleep give the loads at least 2 s of real time, and each
            // round lets the harness take in what has arrived.
            harness.settle();
            usleep(50 * 1000);
        }
        // The state as each press comes, then once the last change has run its course.
        const size_t played = vimmera::playEventScript(harness, *script, [&] {
            describe(*browser);
            return false;
        });
        // Without this the screenshot could catch a mode change started by the last press halfway
        // through its cross-fade.
        harness.advance(kModeChangeLength);
        harness.settle();
        describe(*browser);
        std::printf("played %zu events\n", played);
        status = writeToolScreenshot(harness, screenshot, "photo-fullscreen");
    }
    endTool(options.bundlePath, status);
}
