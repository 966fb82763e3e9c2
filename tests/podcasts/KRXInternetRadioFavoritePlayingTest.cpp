/*
 * Checks which radio favourite an asset yields and when that favourite counts as playing or
 * paused. Favourites and assets are built from data items with a name and a genre, and a
 * substitute player manager installs itself as the shared one so that the favourite finds players
 * whose state and asset the test sets directly. The check without a manager therefore has to run
 * before the substitute is created.
 */
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "tests/media/doubles/PlayableAssets.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kStopped = 0, kPaused = 1, kPlaying = 3;

// Reports whatever state and asset the test puts in it, so a case needs no real playback.
class HeldPlayer final : public GXMediaPlayer {
public:
    int32_t playerState() const override { return state; }
    pf::IRef<GXMediaAsset> media() const override { return asset; }
    int32_t state = kStopped;
    pf::IRef<GXMediaAsset> asset;
};

// The player manager with one player playing audio and a different active one, so that the
// favourite is seen to ask for the one playing audio.
class AudioPlayerManager final : public GXMediaPlayerManagerInterface {
public:
    // The former manager is read before this one takes its place, and the destructor puts it back,
    // so the replacement lasts exactly as long as this object.
    AudioPlayerManager() : _previous(shared()) { setShared(this); }
    ~AudioPlayerManager() { setShared(_previous); }
    pf::Ref<GXMediaPlayer> activePlayer() override { return other; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return other; }
    pf::Ref<GXMediaPlayer> activeAudioPlayer() override { return audio; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    pf::Ref<HeldPlayer> audio = pf::make<HeldPlayer>();
    pf::Ref<HeldPlayer> other = pf::make<HeldPlayer>();

private:
    // Not owned; it has to outlive this object, which hands it back on destruction.
    GXMediaPlayerManagerInterface* _previous;
};

pf::Ref<KRXDataItem> stationItem(const std::string& name, const std::string& genre) {
    auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Radio", 0));
    item->setValueWithoutTransactionForProperty(name, kKRXDataPropertyName);
    item->setValueWithoutTransactionForProperty(genre, kKRXDataPropertyGenre);
    return item;
}

pf::IRef<GXMediaAsset> stationAsset(const std::string& name, const std::string& genre,
                                    pf::Ref<GXMediaType> type = GXMediaType::internetRadioStation()) {
    // Wraps a data item, unlike a plain PlayableAsset, so a favourite can be derived from it.
    return pf::make<DataBackedAsset>(std::move(type), stationItem(name, genre));
}

TEST(KRXInternetRadioFavoritePlaying, AnAssetGivesTheFavouriteOfItsDataItemOnlyWhenItWrapsOne) {
    auto favorite = KRXInternetRadioFavorite::favoriteFromAsset(stationAsset("Smooth", "Jazz"));
    ASSERT_TRUE(favorite);
    // The ID is the genre, a hyphen and the name.
    EXPECT_EQ(favorite->itemID(), "Jazz-Smooth");
    EXPECT_FALSE(KRXInternetRadioFavorite::favoriteFromAsset(pf::make<PlayableAsset>(GXMediaType::internetRadioStation())));
    EXPECT_FALSE(KRXInternetRadioFavorite::favoriteFromAsset(nullptr));
}

TEST(KRXInternetRadioFavoritePlaying, OnlyThisStationInTheAudioPlayerPlayingOrPausedCounts) {
    const auto smooth = KRXInternetRadioFavorite::favoriteFromMediaItem(stationItem("Smooth", "Jazz"));
    // Name and genre are the same, which the favourite treats as having no category. The matching
    // case below needs the asset's side treated alike.
    const auto jazzFM = KRXInternetRadioFavorite::favoriteFromMediaItem(stationItem("Jazz FM", "Jazz FM"));
    struct Case {
        const char* what;
        pf::Ref<KRXInternetRadioFavorite> favorite;
        pf::IRef<GXMediaAsset> asset;
        int32_t state;
        bool expected;
    } cases[] = {
        {"playing", smooth, stationAsset("Smooth", "Jazz"), kPlaying, true},
        {"paused", smooth, stationAsset("Smooth", "Jazz"), kPaused, true},
        {"stopped", smooth, stationAsset("Smooth", "Jazz"), kStopped, false},
        {"other genre", smooth, stationAsset("Smooth", "Soul"), kPlaying, false},
        {"other name", smooth, stationAsset("Smoother", "Jazz"), kPlaying, false},
        {"no category on either side", jazzFM, stationAsset("Jazz FM", "Jazz FM"), kPlaying, true},
        {"a song of that name", smooth, stationAsset("Smooth", "Jazz", GXMediaType::song()), kPlaying, false},
        {"no data item", smooth, pf::make<PlayableAsset>(GXMediaType::internetRadioStation()), kPlaying, false},
        {"nothing held", smooth, nullptr, kPlaying, false},
    };
    EXPECT_FALSE(smooth->isPlayingOrPaused()) << "no player manager";
    AudioPlayerManager manager;
    for (const auto& c : cases) {
        // Both fields are set for each case, so nothing carries over from the one before.
        manager.audio->state = c.state;
        manager.audio->asset = c.asset;
        EXPECT_EQ(c.favorite->isPlayingOrPaused(), c.expected) << c.what;
    }
    // The same station in another player is not the audio player's.
    manager.audio->asset = nullptr;
    // State, name, genre and type would all match; only the player is the wrong one. The audio
    // player is emptied first so that it cannot supply the match.
    manager.other->state = kPlaying;
    manager.other->asset = stationAsset("Smooth", "Jazz");
    EXPECT_FALSE(smooth->isPlayingOrPaused());
}

}  // namespace
