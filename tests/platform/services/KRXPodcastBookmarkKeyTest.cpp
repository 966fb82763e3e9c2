/*
 * Tests the key under which a podcast episode's bookmark is stored, and the GUID object it
 * carries. The key keeps the GUID and the feed URL, but bookmarks are found by identifier and
 * media type, so a plain key with the same two reaches the same bookmark.
 */
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXPodcastBookmarkKey.h"
#include "platform/services/KRXPodcastGUID.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

// Can return a null ref, so the first test asserts on the result before using it.
pf::Ref<KRXPodcastBookmarkKey> key(const std::string& id, const std::string& guid = "g1") {
    return KRXPodcastBookmarkKey::initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
        id, pf::make<KRXPodcastGUID>(guid, "https://feeds.test/1/ep.mp3"), pf::URL::URLWithString("https://feeds.test/1"));
}

TEST(KRXPodcastBookmarkKey, KeepsItsPartsAndFilesTheBookmarkOfItsEpisodeAsAPodcast) {
    vtest::TestRoot root;
    auto episode = key("e1");
    ASSERT_TRUE(episode);
    EXPECT_EQ(episode->identifier(), "e1");
    EXPECT_EQ(episode->podcastEpisodeGUID()->guid(), "g1");
    EXPECT_EQ(episode->podcastEpisodeGUID()->episodeURL(), "https://feeds.test/1/ep.mp3");
    EXPECT_EQ(episode->podcastFeedURL().absoluteString(), "https://feeds.test/1");
    EXPECT_EQ(episode->mediaType(), kKRXDataTypePodcast);

    // A bookmark written through the plain key of the episode is the one the podcast key reads.
    auto service = KRXBookmarkService::sharedInstance();
    auto plain = service->bookmarkForKey(pf::make<KRXBookmarkKey>("e1", kKRXDataTypePodcast));
    plain->setHasBeenPlayed(true);
    service->updateBookmark(plain);
    EXPECT_TRUE(service->bookmarkForKey(episode)->hasBeenPlayed());
    EXPECT_FALSE(service->bookmarkForKey(key("e2"))->hasBeenPlayed());
    // A different GUID doesn't make a different key, whereas the same identifier under another
    // media type does.
    EXPECT_TRUE(episode->isEqual(*key("e1", "other")));
    EXPECT_FALSE(episode->isEqual(*pf::make<KRXBookmarkKey>("e1", kKRXDataTypeTVShow)));
}

TEST(KRXPodcastBookmarkKey, AnEpisodeWithoutAnIdentifierHasNoKey) { EXPECT_FALSE(key("")); }

// Both parts count: changing either the URL or the GUID breaks equality. Equal objects must also
// hash alike, or a hashed container could hold the same GUID twice.
TEST(KRXPodcastGUID, EqualWhenGUIDAndEpisodeURLAre) {
    auto a = pf::make<KRXPodcastGUID>("g", "https://feeds.test/a.mp3");
    EXPECT_TRUE(a->isEqual(*pf::make<KRXPodcastGUID>("g", "https://feeds.test/a.mp3")));
    EXPECT_EQ(a->hash(), pf::make<KRXPodcastGUID>("g", "https://feeds.test/a.mp3")->hash());
    EXPECT_FALSE(a->isEqual(*pf::make<KRXPodcastGUID>("g", "https://feeds.test/b.mp3")));
    EXPECT_FALSE(a->isEqual(*pf::make<KRXPodcastGUID>("h", "https://feeds.test/a.mp3")));
}

}  // namespace
