/*
 * Checks that a bookmark service reports a synchronization once on the main thread, and that
 * bookmarks behave as values the caller must hand back. A bookmark is fetched by identifier and
 * media kind, changed, and returned through updateBookmark before later fetches show the change. A
 * retail reset forgets what was kept.
 */
#include "platform/services/KRXBookmarkService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXDataType.h"
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST(KRXBookmarkService, SynchronizeCompletesOnceOnTheMainThreadAndAnnouncesTheUpdate) {
    auto service = pf::make<KRXBookmarkService>();
    krxtest::NotificationRecorder updated(KRXBookmarkServiceUpdatedNotification, service.get());
    int completions = 0;
    bool onMain = false;
    std::thread([&] {
        service->synchronizeWithCompletion([&] {
            ++completions;
            onMain = pf::RunLoop::main()->isCurrent();
        });
    }).join();
    // The worker has been joined and the main loop not yet turned, so zero here shows that the
    // completion is not run on the calling thread.
    EXPECT_EQ(completions, 0);
    krxtest::runMainLoopUntil([&] { return completions > 0; });
    // A little extra time lets a second completion or announcement show up.
    krxtest::runMainLoopFor(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(updated.count(), 1u);
    EXPECT_TRUE(updated.allOnMainThread());
}

TEST(KRXBookmarkService, HandsOutCopiesKeepsUpdatesAndForgetsThemForRetail) {
    auto service = pf::make<KRXBookmarkService>();
    auto key = pf::make<KRXBookmarkKey>("ep-1", kKRXDataTypePodcast);
    auto bookmark = service->bookmarkForKey(key);
    bookmark->setBookmarkTime(42);
    EXPECT_EQ(service->bookmarkForKey(key)->bookmarkTime(), 0) << "a copy until given back";
    service->updateBookmark(bookmark);
    // An equal key in another object finds the same bookmark, so keys compare by content.
    auto sameKey = pf::make<KRXBookmarkKey>("ep-1", kKRXDataTypePodcast);
    EXPECT_EQ(service->bookmarkForKey(sameKey)->bookmarkTime(), 42);
    EXPECT_EQ(service->bookmarkForKey(pf::make<KRXBookmarkKey>("ep-1", kKRXDataTypeMovie))->bookmarkTime(), 0)
        << "another kind of media is another bookmark";

    bool reset = false;
    service->resetForRetailWithCompletion([&] { reset = true; });
    krxtest::runMainLoopUntil([&] { return reset; });
    EXPECT_EQ(service->bookmarkForKey(key)->bookmarkTime(), 0);
}
