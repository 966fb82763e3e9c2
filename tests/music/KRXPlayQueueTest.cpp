#include "music/KRXPlayQueue.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The system player as the play queue sees it: playing a list makes a new track list.
struct Players final : KRXPlayQueuePlayersInterface {
    Players() { setShared(this); }
    ~Players() override { setShared(nullptr); }
    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        return list ? pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(list), list.get()) : nullptr;
    }
    void playAssets(const KRXPlayQueueTrackList::MediaList& assets) override {
        ++plays;
        list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
    }
    void refreshLookaheadItem() override {}
    void nextMedia() override {
        if (list) list->changeMedia(0);
    }
    pf::Ref<HNAVPlaylist> list;
    int plays = 0;
};

class KRXPlayQueueTest : public testing::Test {
protected:
    KRXPlayQueueTest() {
        // The shipped English texts.
        const std::string bundle = root.pathFor("bundle");
        std::filesystem::create_directories(bundle + "/en.lproj");
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle + "/en.lproj/Localizable.strings");
        pf::Bundle::setMainBundlePath(bundle);
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        KRXPlayQueue::setPresenter([this](const KRXPlayQueue::Prompt& prompt) {
            prompts.push_back(prompt);
            return answer;
        });
    }
    ~KRXPlayQueueTest() override {
        KRXPlayQueue::setPresenter(nullptr);
        pf::Bundle::setMainBundlePath("");
    }

    // Songs of one library, named by one letter each.
    pf::Value songs(const std::string& names, const pf::Ref<KRXDataClient>& library) {
        pf::Value items = pf::Value::array();
        for (char name : names) {
            auto item = pf::make<KRXDataItem>(library);
            item->setValueWithoutTransactionForProperty(pf::Value(std::string(1, name)), kKRXDataPropertyName);
            items.append(pf::Value(pf::Ref<pf::Object>(item)));
        }
        return items;
    }
    static std::string names(const std::optional<KRXPlayQueueTrackList::MediaList>& list) {
        if (!list) return "none";
        std::string out;
        for (const auto& asset : *list) out += asset->title().value_or("?");
        return out;
    }

    vtest::TestRoot root;
    Players players;
    pf::Ref<KRXDataClient> library = pf::make<KRXDataClient>("Music", 32);
    std::vector<KRXPlayQueue::Prompt> prompts;
    int64_t answer = -1;
};

}  // namespace

TEST_F(KRXPlayQueueTest, WithoutATrackListPlayingAnAlbumQueuesAllButItsFirstSong) {
    EXPECT_EQ(KRXPlayQueue::description(), "KRXPlayQueue:  No active queue");
    uint32_t queued = 7;
    EXPECT_FALSE(KRXPlayQueue::upNext(&queued));
    EXPECT_EQ(queued, 7u) << "left as the caller gave it";
    EXPECT_FALSE(KRXPlayQueue::isQueueingEnabled());
    EXPECT_TRUE(KRXPlayQueue::isQueueValidForDataClient(library.get()));
    KRXPlayQueue::removeQueuedAssetAtIndex(0);  // nothing to act on

    for (int32_t action : {KRXPlayQueueActionPlayNow, KRXPlayQueueActionPlayNext, KRXPlayQueueActionAddToQueue}) {
        players.list = nullptr;
        KRXPlayQueue::enqueueItemsActionAskUser(songs("abcd", library), action, true);
        ASSERT_TRUE(players.list) << action;
        EXPECT_EQ(names(players.list->mediaList()), "abcd");
        EXPECT_EQ(players.list->queueLength(), 3u) << "every song after the first is queued, action " << action;
    }
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(KRXPlayQueue::description(), "KRXPlayQueue:  Playlist length = [4] Queue length = [3] Playhead = [0]");
    EXPECT_EQ(names(KRXPlayQueue::upNext(&queued)), "bcd");
    EXPECT_EQ(queued, 3u);
}

TEST_F(KRXPlayQueueTest, AddingSeveralSongsToAQueueAsksFirst) {
    struct Case {
        const char* what;
        uint32_t queued;
        const char* adding;
        int64_t answer;
        const char* list;  // afterwards
        size_t prompts;
    };
    const Case cases[] = {
        {"replace", 1, "xy", 0, "xy", 1},
        {"add and play", 1, "xy", 1, "axybcd", 1},
        {"dismissed", 1, "xy", -1, "abcd", 1},
        {"one song never asks", 1, "x", -1, "axbcd", 0},
        {"nothing queued: no question", 0, "xy", -1, "axybcd", 0},
    };
    for (const Case& c : cases) {
        prompts.clear();
        answer = c.answer;
        players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
        players.list->setQueueLength(c.queued);
        KRXPlayQueue::enqueueItemsActionAskUser(songs(c.adding, library), KRXPlayQueueActionPlayNext, true);
        EXPECT_EQ(names(players.list->mediaList()), c.list) << c.what;
        EXPECT_EQ(prompts.size(), c.prompts) << c.what;
    }
    // The question's texts, from the English table.
    prompts.clear();
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
    players.list->setQueueLength(1);
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xyz", library), KRXPlayQueueActionAddToQueue, true);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].primaryText, "You have a song in Up Next. Replace it with these 3 songs, or add them and play?");
    EXPECT_EQ(prompts[0].options, (std::vector<std::string>{"Replace Up Next", "Add and Play"}));
    players.list->setQueueLength(2);
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xy", library), KRXPlayQueueActionAddToQueue, true);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].primaryText,
              "You have songs in Up Next. Replace the 2 queued songs with these 2 songs, or add them and play?");
}

TEST_F(KRXPlayQueueTest, SongsOfAnotherLibraryReplaceTheListWithoutAsking) {
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
    players.list->setQueueLength(2);
    auto other = pf::make<KRXDataClient>("Shared", 2);
    EXPECT_FALSE(KRXPlayQueue::isQueueValidForDataClient(other.get()));
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xy", other), KRXPlayQueueActionAddToQueue, false);
    EXPECT_EQ(names(players.list->mediaList()), "xy");
    EXPECT_TRUE(prompts.empty());

    // The other prompts answer as their one option says.
    answer = 0;
    EXPECT_TRUE(KRXPlayQueue::shouldPlaybackSwitchToAnotherSource());
    EXPECT_TRUE(KRXPlayQueue::shouldMerrowPlaybackReplaceQueue());
    answer = -1;
    EXPECT_FALSE(KRXPlayQueue::shouldPlaybackSwitchToAnotherSource());
    EXPECT_FALSE(KRXPlayQueue::shouldMerrowPlaybackReplaceQueue());
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0].options, (std::vector<std::string>{"Replace Songs"}));
}

TEST_F(KRXPlayQueueTest, UpNextPositionsCountFromTheItemAfterTheCurrentOne) {
    players.list = HNAVPlaylist::initWithIndexInMediaList(1, KRXPlayQueue::_mediaAssetsFromArray(songs("abcdef", library)));
    players.list->setQueueLength(2);
    EXPECT_EQ(KRXPlayQueue::queueAssetAtIndex(0)->title(), "c");
    EXPECT_FALSE(KRXPlayQueue::queueAssetAtIndex(4)) << "past the end";
    KRXPlayQueue::removeQueuedAssetAtIndex(9);  // outside Up Next: nothing
    EXPECT_EQ(names(players.list->mediaList()), "abcdef");
    KRXPlayQueue::removeQueuedAssetAtIndex(0);
    EXPECT_EQ(names(players.list->mediaList()), "abdef");
    EXPECT_EQ(names(KRXPlayQueue::queuedItems()), "d");
    KRXPlayQueue::promoteAssetAtIndex(1);  // the first back-to item joins the end of the queue
    EXPECT_EQ(names(players.list->mediaList()), "abedf");
    KRXPlayQueue::playExistingQueueAssetAtIndex(2);
    EXPECT_EQ(KRXPlayQueue::nowPlaying()->title(), "f");
    EXPECT_EQ(KRXPlayQueue::playingNext()->title(), "e");
}
