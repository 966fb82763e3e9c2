// Opens the batch browser by hand, headless, over the stand-in cloud service:
//   photo-batches --root R --url http://127.0.0.1:PORT [--person ID] [--album GUID] [--events E] --screenshot OUT.png
// signs the person in with both cloud photo switches on, connects the cloud photo data client,
// finds the personal stream (or the album) among its collections and pushes the batch browser
// over it, plays E's presses ("<seconds> <button>" a line: Right moves between batches, Select
// opens the full-screen browser, Menu returns), printing the screen on top and the selection
// after each, and writes the screen.
#include "app/vimmera/UIHarness.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernPhotoBatchBrowserController.h"
#include "photos/KRXPhotoBatchBrowserView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/tools/PhotoToolSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXPanelControl.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using Browser = KRXHalvernPhotoBatchBrowserController;

// Long enough for the slides and cross-fades of a press to end.
constexpr double kMoveLength = 1.5;

// Returns the exit status as well, so main can end with "return usage()".
int usage() {
    std::fprintf(stderr, "usage: photo-batches --root R --url http://127.0.0.1:PORT [--person ID] [--album GUID] "
                         "[--events FILE] --screenshot OUT.png\n");
    return 2;
}

// The collection with the ID, as the data client lists them.
pf::Ref<KRXDataCollection> collectionWithID(KRXHalvernDataClient& client, const std::string& id) {
    // Lists all collections and compares their IDs here, as the query carries no filter. The flag
    // is atomic because the handler sets it on the global queue while this thread waits.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    std::atomic<bool> done{false};
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::global(),
                                                                       [&] { done = true; });
    vtest::spinUntil([&] { return done.load(); }, 60);
    for (const auto& entry : query->results().arrayValue())
        if (auto collection = entry.objectValueAs<KRXDataCollection>())
            if (collection->valueForProperty(kKRXDataPropertyID).stringValue() == id) return collection;
    // Reached when no ID matches, and also when the query brought no results; the caller reports
    // both as a missing collection.
    return nullptr;
}

// Prints one line about the screen on top. The order of the tests matters: the stack must hold
// something before back() is called, and the batch selection is read once the top is known to be
// the browser itself.
void describe(vimmera::UIHarness& harness, Browser& browser) {
    const auto& controllers = harness.stack().controllers();
    if (controllers.empty()) {
        std::printf("screen: none\n");
        return;
    }
    const pf::Ref<GXController> top = controllers.back();
    if (auto* fullScreen = dynamic_cast<KRXFullScreenPhotoBrowserController*>(top.get())) {
        // Indexes count from zero and the text from one: index 0 of 12 photos prints "photo 1 of
        // 12".
        std::printf("full screen: photo %d of %zu\n", fullScreen->selectedIndex() + 1, fullScreen->photos().size());
        return;
    }
    // Compares addresses rather than types, so another browser of the same class would be printed
    // as a screen by name.
    if (top.get() != &browser) {
        std::printf("screen: %s\n", harness.controllerStack().front().className.c_str());
        return;
    }
    const int32_t b = browser.selectedBatchIndex();
    // Covers an index of -1 as well as one past the end: with 2 batches, 0 and 1 go on and 2 stops
    // here. The batch is looked up after this test for that reason.
    if (b < 0 || size_t(b) >= browser.photoBatches().size()) {
        std::printf("batches: none selected of %zu\n", browser.photoBatches().size());
        return;
    }
    const auto& batch = browser.photoBatches()[size_t(b)];
    std::printf("batch %d of %zu (%s): photo %d of %zu\n", b + 1, browser.photoBatches().size(), batch->ID.c_str(),
                batch->selectedIndex + 1, batch->photos.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, url, person = "123", album, events, screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--root") root = argv[i + 1];
        else if (flag == "--url") url = argv[i + 1];
        else if (flag == "--person") person = argv[i + 1];
        else if (flag == "--album") album = argv[i + 1];
        else if (flag == "--events") events = argv[i + 1];
        else if (flag == "--screenshot") screenshot = argv[i + 1];
        else return usage();
    }
    // argc includes the program's name, so whole pairs make it odd: three pairs give 7. The loop
    // above stops short of a lone last flag, and this test is what catches it.
    if (argc % 2 == 0 || root.empty() || url.empty() || screenshot.empty()) return usage();
    // Read before the sign-in, so an unusable events file ends the tool before the root is created
    // or the service is contacted. Without --events the script is empty and the tool goes straight
    // to the screenshot.
    const auto script = eventsOrNone(events, "photo-batches");
    if (!script) return 2;

    (void)pf::createDirectory(root, true);
    pf::setBoxRoot(root);
    vtest::CloudAccountManager accounts;
    vtest::signInCloudAccount(accounts, person, url)->markAccountOptionsAsSet();
    auto settings = KRXSettingsFacade::sharedInstance();
    // Both features go on before connect(); the wait after it expects a report from each.
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);
    auto client = pf::make<KRXHalvernDataClient>();
    std::atomic<int> updates{0};
    // Registered before connect() so that the first reports are not missed, and limited to this
    // client's notifications.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientDataUpdateNotification, client.get(), nullptr, [&](pf::Notification*) { ++updates; });
    client->connect();
    if (client->status() != kKRXDataClientStatusConnected) {
        std::fprintf(stderr, "photo-batches: cannot connect\n");
        // The texts' folder is made further down, so at this point there is none to remove.
        endTool("", 1);
    }
    // Both services have answered once their first reports are in.
    vtest::spinUntil([&] { return updates.load() >= 2; }, 30);
    // The personal stream is listed under the person's own ID, so without --album that is the
    // collection to look for.
    auto collection = collectionWithID(*client, album.empty() ? person : album);
    if (!collection) {
        std::fprintf(stderr, "photo-batches: no collection %s\n", (album.empty() ? person : album).c_str());
        endTool("", 1);
    }
    std::printf("collection %s\n", collection->valueForProperty(kKRXDataPropertyName).stringValue().c_str());

    vimmera::UIHarness::Options options;
    options.bundlePath = bundleWithShippedTexts("photo-batches");
    // Declared outside the block so that the screenshot's result outlives the harness.
    int status = 0;
    {
        // The inner block ends the harness and its screens before endTool() removes the folder
        // they read their texts from. Since endTool() leaves through _exit(), anything still alive
        // in main is not destroyed.
        vimmera::UIHarness harness(options);
        auto rootScreen = pf::make<GXViewController>();
        // A plain screen stands beneath the browser and carries the label the browser's class
        // defines for its root. If Menu leaves the browser, describe() finds this screen on top
        // and prints its name.
        rootScreen->addLabel(Browser::kRootControllerLabel);
        harness.pushController(rootScreen);
        auto browser = Browser::controllerForCollectionDataClient(collection, client);
        harness.pushController(browser);
        // The photos and their pictures come from the stand-in over loopback.
        vtest::spinUntil([&] {
            // Settling is part of the condition, so the screens go on being served while this
            // thread waits for the first batch.
            harness.settle();
            return !browser->photoBatches().empty();
        }, 30);
        // Batches can be listed before their pictures are there. No condition tells when the last
        // has come, so this gives them a fixed time: 40 rounds of 50 ms, at least 2 seconds.
        for (int i = 0; i < 40; ++i) {
            harness.settle();
            usleep(50 * 1000);
        }
        std::printf("%zu batches of %zu photos\n", browser->photoBatches().size(), browser->resultData().size());
        for (const auto& batch : browser->photoBatches())
            std::printf("  %s: %zu\n", batch->ID.c_str(), batch->photos.size());
        std::printf("buttons:");
        for (const auto& button : browser->photoBatchBrowserView()->header()->buttons())
            std::printf(" [%s]", button->text().c_str());
        std::printf("\n");
        // The state before the first press, for comparing with the lines printed after the
        // presses.
        describe(harness, *browser);
        const size_t played = vimmera::playEventScript(harness, *script, [&] {
            describe(harness, *browser);
            return false;
        });
        // The last press may still be moving the screen when the script ends. The harness's time
        // is moved past that first, then ten rounds of 50 ms leave half a second of real time for
        // pictures still loading.
        harness.advance(kMoveLength);
        for (int i = 0; i < 10; ++i) {
            harness.settle();
            usleep(50 * 1000);
        }
        // Printed again after the movement has ended, so that this line describes the screen the
        // screenshot shows.
        describe(harness, *browser);
        std::printf("played %zu events\n", played);
        // A failed write gives 1, which becomes the tool's exit status; the lines printed so far
        // are still flushed by endTool().
        status = writeToolScreenshot(harness, screenshot, "photo-batches");
    }
    endTool(options.bundlePath, status);
}
