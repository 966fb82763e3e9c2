/*
 * Runs one image loader over three objects and checks that it answers with the cover art an item
 * already holds, or with no picture. The answer has to arrive through the main run loop after the
 * load call has returned, even when that call came from a worker thread. A shared lambda starts
 * the load, its completion handler fills an Answer, and the loop is turned until that is marked as
 * called.
 */
#include "receiver/KRXMelviraImageLoader.h"

#include "platform/foundation/RunLoop.h"
#include "receiver/VQMelviraMediaAsset.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

pf::Ref<VQMelviraMediaAsset> streamedItem(const pf::Value& metadata) {
    // The provider's own item holds the provider; letting go of it the other way leaves no cycle.
    auto provider = pf::make<VQMelviraMediaProvider>();
    pf::Ref<VQMelviraMediaAsset> asset = provider->asset();
    provider->dropAsset();
    for (const auto& [key, value] : metadata.dictionaryValue()) asset->setObjectForKey(value, key);
    return asset;
}

struct Answer {
    bool called = false;
    bool onMainThread = false;
    pf::Ref<KRXImage> image;
    bool other = false;  // a path, a date or an error
};

TEST(KRXMelviraImageLoader, HandsTheItemsOwnArtworkToTheMainThreadAndFetchesNothing) {
    auto loader = pf::make<KRXMelviraImageLoader>();
    auto withArt = streamedItem(pf::Value::dictionary({{"uniqueID", "42"}, {"artworkData", vtest::markedPNG(40, 30)}}));
    ASSERT_TRUE(withArt->coverArt());
    struct Case {
        const char* name;
        pf::Value object;
        // nullopt means the object yields no key. The item without a uniqueID is still expected to
        // have one, "1".
        std::optional<std::string> key;
        // Compared by address, so an equal picture decoded a second time would fail.
        KRXImage* image;
        bool fromWorker;
    } cases[] = {
        {"artwork", pf::Value(withArt), "42", withArt->coverArt().get(), true},
        {"no artwork", pf::Value(streamedItem(pf::Value::dictionary({{"title", "Rain"}}))), "1", nullptr, false},
        {"not an item", pf::Value::dictionary({{"assetID", "7"}}), std::nullopt, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loader->imageKeyForObject(c.object), c.key);
        Answer answer;
        pf::Ref<pf::Object> token;
        auto load = [&] {
            token = loader->loadImageForObjectSizeCropCompletionHandler(
                c.object, {300, 300}, true,
                [&answer](pf::Ref<KRXImage> image, std::optional<std::string> path, std::optional<pf::Date> date,
                          pf::Ref<pf::Error> error) {
                    answer = {true, pf::RunLoop::main()->isCurrent(), image, path || date || error};
                });
        };
        // The join makes the worker's writes to token visible before the checks below read it.
        if (c.fromWorker) std::thread(load).join();
        else load();
        EXPECT_FALSE(token) << "nothing to cancel";
        EXPECT_FALSE(answer.called) << "answered later, not inside the call";
        for (int i = 0; i < 100 && !answer.called; ++i) pf::RunLoop::main()->runOnce(0.05);
        ASSERT_TRUE(answer.called);
        EXPECT_TRUE(answer.onMainThread);
        EXPECT_EQ(answer.image.get(), c.image);
        EXPECT_FALSE(answer.other);
        // The token is null here, so this also covers cancelling a load that gave nothing to
        // cancel.
        loader->cancelLoad(token);
    }
}

}  // namespace
