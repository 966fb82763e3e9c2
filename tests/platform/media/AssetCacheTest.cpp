#include "platform/foundation/FileSystem.h"
#include "platform/media/AssetCache.h"
#include "platform/media/AssetDownloadSession.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFURLAsset.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

pf::Bytes bytes(size_t n, uint8_t fill) { return pf::Bytes(n, fill); }

}  // namespace

TEST(AssetCache, LeastRecentlyUsedEntriesMakeRoomAndOversizedOnesAreRefused) {
    vtest::TestRoot root;
    pf::Ref<pf::Error> error;
    auto cache = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize("/tmp/MediaCache", 1000, 600, &error);
    ASSERT_TRUE(cache) << error->description();
    EXPECT_EQ(cache->folder(), root.path() + "/tmp/MediaCache");
    struct stat info;
    ASSERT_EQ(::stat(cache->folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(cache->storeDataForKey(bytes(400, 1), "a"));
    ASSERT_TRUE(cache->storeDataForKey(bytes(400, 2), "b"));
    ASSERT_TRUE(cache->storeDataForKey(bytes(400, 3), "c"));
    EXPECT_EQ(cache->allKeys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(cache->currentSize(), 800u);
    EXPECT_FALSE(cache->storeDataForKey(bytes(700, 4), "d"));
    EXPECT_EQ(cache->sizeOfEntryForKey("d"), -1);

    // Reading "b" makes "c" the oldest.
    ASSERT_TRUE(cache->dataForKey("b"));
    ASSERT_TRUE(cache->storeDataForKey(bytes(300, 5), "e"));
    EXPECT_EQ(cache->allKeys(), (std::vector<std::string>{"b", "e"}));
    EXPECT_EQ(*cache->dataForKey("e"), bytes(300, 5));

    // What is on disk is found again by a new cache on the folder, keys and ages included.
    auto reopened = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize(cache->folder(), 1000, 600);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->entryCount(), 2u);
    EXPECT_EQ(reopened->sizeOfEntryForKey("b"), 400);
    reopened->removeEntryForKey("b");
    EXPECT_EQ(reopened->allKeys(), std::vector<std::string>{"e"});
}

TEST(AssetCache, EntryFilesAreNamedByDigestAndALinkInTheirPlaceIsNotFollowed) {
    vtest::TestRoot root;
    auto cache = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize("cache", 1 << 20, 1 << 20);
    ASSERT_TRUE(cache);
    ASSERT_TRUE(cache->storeDataForKey(bytes(10, 7), "../../etc/passwd"));
    auto names = pf::contentsOfDirectory(cache->folder());
    ASSERT_TRUE(names && names->size() == 1);
    EXPECT_EQ((*names)[0].size(), 64u + 6u);  // SHA-256 in hex, ".entry"

    // An entry file swapped for a link is not read through.
    std::string entry = cache->folder() + "/" + (*names)[0];
    ASSERT_TRUE(pf::writeFileAtomically(root.path() + "/secret", std::string("secret")));
    ASSERT_EQ(::unlink(entry.c_str()), 0);
    ASSERT_EQ(::symlink((root.path() + "/secret").c_str(), entry.c_str()), 0);
    EXPECT_FALSE(cache->dataForKey("../../etc/passwd"));

    pf::Ref<pf::Error> error;
    EXPECT_FALSE(pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize("../outside", 100, 100, &error));
    EXPECT_TRUE(error);
}

TEST(AssetCache, ADownloadFillsTheCacheAndAnotherQueryIsServedFromItWithoutARequest) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 1);
    ASSERT_FALSE(clip.empty());
    auto file = pf::readFile(clip);
    ASSERT_TRUE(file);
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.headers.push_back({"Content-Type", "video/mp4"});
        reply.body = std::string(file->begin(), file->end());
        return reply;
    });
    auto cache = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize("cache", 1 << 24, 1 << 24);
    ASSERT_TRUE(cache);
    auto options = [&] {
        return pf::Value::dictionary({{PFURLAssetCacheKey, pf::Ref<pf::Object>(cache)},
                                      {PFURLAssetCacheMatchingKey, int64_t(pf::AssetCacheMatchWithoutQuery)}});
    };
    auto first = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/clip.mp4?t=1")), options());
    auto session = pf::AssetDownloadSession::sessionWithDownloadToken(first->downloadToken());
    ASSERT_TRUE(session);
    bool done = false;
    pf::Ref<pf::Error> error;
    session->startWithCompletion([&](pf::Ref<pf::Error> e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(cache->sizeOfEntryForKey(first->cacheKey()), int64_t(file->size()));

    auto second = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/clip.mp4?t=2")), options());
    EXPECT_EQ(second->cacheKey(), first->cacheKey());
    auto item = PFPlayerItem::playerItemWithAsset(second);
    auto player = PFPlayer::playerWithPlayerItem(item);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }));
    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    EXPECT_NEAR(item->duration().seconds(), 1.0, 0.1);
    EXPECT_EQ(server.requestCount(), 1u);

    // An asset without a cache has nothing to download into.
    EXPECT_EQ(pf::AssetDownloadSession::sessionWithDownloadToken(
                  PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/x.mp4")))->downloadToken()),
              nullptr);
}
