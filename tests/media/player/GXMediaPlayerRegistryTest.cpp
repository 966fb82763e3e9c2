/*
 * Checks how GXMediaPlayerRegistry picks, shares and hands media to players, using fake players in
 * place of real ones. One recording template supplies the fakes: a tag struct fixes what each
 * class claims to support, while public fields let a test set a player's state or read back what
 * it was given. Most tests start from the same three registered classes and build their assets
 * through one helper, so a case differs only in media type, video flag, index or player state.
 */
#include "media/player/GXMediaPlayerRegistry.h"

#include "media/model/GXMediaType.h"
#include "platform/base/Error.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// A player that records what it was handed.
template <typename Tag> class RecordingPlayer : public GXMediaPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return Tag::types(); }
    static bool allowMultiplePlayers() { return Tag::multiple; }
    // Ignores its argument, so a tag accepts or refuses video for its whole class, not per media
    // type.
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return Tag::video; }

    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>*) override {
        handedIndex = index;
        // Copies the list, so it can still be inspected after the caller's own list is gone.
        handed = list;
        return true;
    }
    void setVolume(float v) override { volumeSet = v; }

    int32_t playerState() const override { return state; }
    bool playingVisualContent() const override { return visual; }
    pf::IRef<GXMediaAsset> media() const override { return current; }

    int32_t state = 0;
    bool visual = false;
    pf::IRef<GXMediaAsset> current;
    // Starts at an index no case uses, so a player that was never handed a list cannot pass the
    // index check. The -1 volume below works the same way.
    int64_t handedIndex = 99;
    AssetList handed;
    float volumeSet = -1;
};

struct EveryMediaTag {
    static std::vector<pf::Ref<GXMediaType>> types() {
        return {GXMediaType::movie(), GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::podcast()};
    }
    // With multiple false, repeated requests are expected to yield one shared instance; PhotoTag
    // sets it true and expects a new player each time.
    static constexpr bool multiple = false, video = true;
};
struct PhotoTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::photo()}; }
    static constexpr bool multiple = true, video = true;
};
struct MelviraTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::melvira()}; }
    static constexpr bool multiple = false, video = false;
};
// Lists movies but declines their video.
struct AudioOnlyTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::movie()}; }
    static constexpr bool multiple = true, video = false;
};

using EveryMediaPlayer = RecordingPlayer<EveryMediaTag>;
using PhotoPlayer = RecordingPlayer<PhotoTag>;
using MelviraPlayer = RecordingPlayer<MelviraTag>;
using AudioOnlyPlayer = RecordingPlayer<AudioOnlyTag>;

class VideoAsset final : public GXBaseMediaAsset {
public:
    explicit VideoAsset(pf::Ref<GXMediaType> t) : GXBaseMediaAsset(nullptr), type(std::move(t)) {}
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    bool hasVideoContent() const override { return true; }
    pf::Ref<GXMediaType> type;
};

// The video flag decides the concrete class: true gives a VideoAsset, which always reports video
// content, and false gives a plain TestAsset.
pf::IRef<GXMediaAsset> item(pf::Ref<GXMediaType> type, bool video = false) {
    if (video) return pf::make<VideoAsset>(std::move(type));
    auto asset = pf::make<TestAsset>();
    asset->type = std::move(type);
    return asset;
}

// The start-up order of the shell.
pf::Ref<GXMediaPlayerRegistry> shellRegistry() {
    // Later registrations are consulted first. These three list no type in common, so their order
    // only starts to matter when a test adds an overlapping class.
    auto registry = pf::make<GXMediaPlayerRegistry>();
    registry->registerPlayerClass<EveryMediaPlayer>();
    registry->registerPlayerClass<PhotoPlayer>();
    registry->registerPlayerClass<MelviraPlayer>();
    return registry;
}

// A null player gives false, because dynamic_cast of a null pointer yields null; a failed lookup
// therefore fails the expectation instead of crashing.
template <typename T> bool isA(const pf::Ref<GXMediaPlayer>& p) { return dynamic_cast<T*>(p.get()) != nullptr; }

}  // namespace

TEST(GXMediaPlayerRegistry, ChoosesTheClassByTypeNewestFirst) {
    auto registry = shellRegistry();
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(isA<MelviraPlayer>(registry->playerForAsset(item(GXMediaType::melvira()), 1, &error)));
    EXPECT_TRUE(isA<PhotoPlayer>(registry->playerForAsset(item(GXMediaType::photo()), 1, &error)));
    EXPECT_TRUE(isA<EveryMediaPlayer>(registry->playerForAsset(item(GXMediaType::movie(), true), 1, &error)));
    EXPECT_FALSE(error);

    // A cd song is a kind of song, but membership is by identity.
    EXPECT_FALSE(registry->playerForAsset(item(GXMediaType::cdSong()), 1, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "GexloErrors");
    EXPECT_EQ(error->code(), 100);

    // Cleared so that the error checked next must come from the null asset, not from the cdSong
    // lookup.
    error = nullptr;
    EXPECT_FALSE(registry->playerForAsset(nullptr, 1, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 100);
}

TEST(GXMediaPlayerRegistry, SecondRegistrationAndVideoRefusal) {
    auto registry = shellRegistry();
    registry->registerPlayerClass<EveryMediaPlayer>();
    // Registering a class again adds no entry: the count stays at 3.
    EXPECT_EQ(registry->classCount(), 3u);
    EXPECT_TRUE(isA<MelviraPlayer>(registry->playerForAsset(item(GXMediaType::melvira()), 1, nullptr)));

    // Now the newest class listing movies. It refuses video, so the search goes on to
    // EveryMediaPlayer for a movie with video, while a movie without video stops here.
    registry->registerPlayerClass<AudioOnlyPlayer>();
    EXPECT_TRUE(isA<EveryMediaPlayer>(registry->playerForAsset(item(GXMediaType::movie(), true), 1, nullptr)));
    EXPECT_TRUE(isA<AudioOnlyPlayer>(registry->playerForAsset(item(GXMediaType::movie(), false), 1, nullptr)));
}

TEST(GXMediaPlayerRegistry, SharedInstancesAndVolume) {
    auto registry = shellRegistry();
    pf::Ref<GXMediaPlayer> first = registry->playerForType(GXMediaType::song(), 0.5f);
    pf::Ref<GXMediaPlayer> second = registry->playerForType(GXMediaType::movie(), 0.75f);
    // Both references are still held, so equal addresses mean one shared object, not a reused
    // allocation. The second request's 0.75 has replaced 0.5 on it.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FLOAT_EQ(static_cast<EveryMediaPlayer*>(second.get())->volumeSet, 0.75f);
    EXPECT_NE(registry->playerForType(GXMediaType::photo(), 1).get(),
              registry->playerForType(GXMediaType::photo(), 1).get());
    EXPECT_FALSE(registry->playerForType(GXMediaType::lumoraExtras(), 1));
}

TEST(GXMediaPlayerRegistry, IndexChoosesTheItemAndIsHandedOnUnchanged) {
    auto registry = shellRegistry();
    struct Case {
        // An index past the end means the last item: 10 in a list of three picks the third, so a
        // trailing song plays and a trailing cdSong does not. Index 0 looks at the first item
        // alone, even with a movie behind it. With -1 an unplayable first item is no obstacle, but
        // a list without a playable type, or an empty one, gives no player.
        int64_t index;
        std::vector<pf::Ref<GXMediaType>> types;
        bool plays;
    } cases[] = {
        {-1, {GXMediaType::lumoraExtras(), GXMediaType::lumoraExtras(), GXMediaType::movie()}, true},
        {10, {GXMediaType::cdSong(), GXMediaType::cdSong(), GXMediaType::song()}, true},
        {10, {GXMediaType::song(), GXMediaType::song(), GXMediaType::cdSong()}, false},
        {0, {GXMediaType::lumoraExtras(), GXMediaType::movie()}, false},
        {-1, {GXMediaType::lumoraExtras(), GXMediaType::lumoraLP()}, false},
        {-1, {}, false},
    };
    for (const Case& c : cases) {
        GXMediaPlayer::AssetList list;
        for (const auto& type : c.types) list.push_back(item(type));
        pf::Ref<pf::Error> error;
        pf::Ref<GXMediaPlayer> player = registry->playerForAssetAtIndexInTrackList(c.index, list, 1, &error);
        ASSERT_EQ(static_cast<bool>(player), c.plays) << c.index << " of " << c.types.size();
        if (!player) {
            EXPECT_EQ(error->code(), 100);
            continue;
        }
        // The unchecked cast holds because each playing case resolves to a movie or song, which
        // only EveryMediaPlayer lists here.
        auto* every = static_cast<EveryMediaPlayer*>(player.get());
        // The player gets the caller's index as given, so 10 arrives as 10 and not as 2. The
        // instance is shared between cases, and the differing indexes keep a leftover value from
        // passing.
        EXPECT_EQ(every->handedIndex, c.index);
        EXPECT_EQ(every->handed.size(), list.size());
    }
}

TEST(GXMediaPlayerRegistry, ActiveAudioPlayerByStatesAndWhatIsShown) {
    struct Case {
        // Equal states of 3 favour the audio player, but 3 against 1 favours melvira. When visual
        // content is showing, a movie disqualifies the audio player, while a music video or
        // podcast does not.
        int32_t melviraState, audioState;
        bool visual;
        pf::Ref<GXMediaType> audioType;
        const char* expected;  // "melvira", "audio" or "none"
    } cases[] = {
        {3, 1, false, GXMediaType::song(), "melvira"},
        {3, 3, false, GXMediaType::song(), "audio"},
        {0, 0, false, GXMediaType::song(), "none"},
        {0, 3, true, GXMediaType::movie(), "none"},
        {0, 3, true, GXMediaType::musicVideo(), "audio"},
        {0, 1, true, GXMediaType::podcast(), "audio"},
    };
    for (const Case& c : cases) {
        // A new registry per case keeps the shared players from carrying state over.
        auto registry = shellRegistry();
        // The returned reference ends with this statement, so the raw pointer relies on the
        // registry keeping its single instance alive.
        auto* melvira = static_cast<MelviraPlayer*>(registry->playerForType(GXMediaType::melvira(), 1).get());
        auto* audio = static_cast<EveryMediaPlayer*>(registry->playerForType(GXMediaType::song(), 1).get());
        melvira->state = c.melviraState;
        audio->state = c.audioState;
        audio->visual = c.visual;
        audio->current = item(c.audioType, c.visual);
        pf::Ref<GXMediaPlayer> active = registry->activeAudioPlayer(1);
        const char* got = !active ? "none" : active.get() == melvira ? "melvira" : "audio";
        EXPECT_STREQ(got, c.expected) << c.melviraState << "/" << c.audioState;
    }
}
