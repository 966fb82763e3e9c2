/*
 * Lets a test put an asset, a collection or a player into an exact state by writing public fields
 * that the overridden getters hand straight back. The last class connects such a player to the
 * shared player manager: its constructor resets the manager and registers a factory for the one
 * player it holds, and its destructor resets the manager again. Because that manager is
 * process-wide state, two of these scopes alive at once would wipe each other's registration. The
 * media objects have private destructors, so they are made with pf::make and live by reference
 * count.
 */
#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXBaseMediaCollection.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "ui/core/foundation/GXResolution.h"

#include <optional>
#include <string>
#include <vector>

// A base asset with the few values a test sets; everything else keeps the base's default.
class TestAsset final : public GXBaseMediaAsset {
public:
    TestAsset() : GXBaseMediaAsset(nullptr) {}

    std::optional<std::string> assetID() const override { return identifier; }
    std::optional<std::string> title() const override {
        // The optional is tested for presence, not content: a name set to an empty string is still
        // returned, and the base's title is used when the name is unset.
        return name ? name : GXBaseMediaAsset::title();
    }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    std::optional<std::string> mediaURL() const override { return url; }
    uint32_t bookmarkTimeInMS() const override { return bookmarkMS; }
    // Writes the field that the getter and the test read, so a bookmark saved by the code under
    // test shows up in bookmarkMS.
    void setBookmarkTimeInMS(uint32_t ms) override { bookmarkMS = ms; }
    uint32_t startTimeInMS() const override { return startMS; }
    uint32_t stopTimeInMS() const override { return stopMS; }
    bool playable() const override { return isPlayable; }
    bool isAvailable() const override { return available; }
    int32_t performanceCount() const override { return playCount; }
    std::optional<pf::Date> dateCreated() const override { return created; }
    std::optional<pf::Date> datePublished() const override { return published; }
    pf::IRef<GXMediaCollection> primaryCollection() const override { return album; }
    pf::Ref<GXResolution> resolution() const override {
        // A null reference means "not set" here and falls back to the base's resolution.
        return videoResolution ? videoResolution : GXBaseMediaAsset::resolution();
    }
    pf::IRef<GXMerchantInterface> merchant() const override { return channel; }
    bool isExplicit() const override { return explicitContent; }

    std::optional<std::string> identifier, name, url;
    pf::Ref<GXMediaType> type;
    uint32_t bookmarkMS = 0, startMS = 0, stopMS = 0;
    bool isPlayable = true, available = true, explicitContent = false;
    int32_t playCount = 0;
    std::optional<pf::Date> created, published;
    pf::IRef<GXMediaCollection> album;
    pf::Ref<GXResolution> videoResolution;
    pf::IRef<GXMerchantInterface> channel;

private:
    ~TestAsset() override = default;
};

class TestCollection final : public GXBaseMediaCollection {
public:
    TestCollection() : GXBaseMediaCollection(nullptr) {}

    std::optional<std::string> collectionID() const override { return identifier; }
    // Returned by value, so a caller looping over the result is not disturbed when the test edits
    // `assets` meanwhile.
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return assets; }
    std::vector<pf::IRef<GXMediaCollection>> childCollections() const override { return children; }

    std::optional<std::string> identifier;
    std::vector<pf::IRef<GXMediaAsset>> assets;
    std::vector<pf::IRef<GXMediaCollection>> children;

private:
    ~TestCollection() override = default;
};

// A player whose state, item and content types the test sets. Its class plays movies and songs,
// so the manager answers it as the video player and, while it is not stopped, the active one.
class FakePlayer final : public GXMediaPlayer {
public:
    // Class-level answer, which needs no instance. It is independent of contentTypes(), whose list
    // stays empty until a test fills it.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::movie(), GXMediaType::song()};
    }
    static bool allowMultiplePlayers() { return false; }

    int32_t playerState() const override { return state; }
    pf::IRef<GXMediaAsset> media() const override { return item; }
    std::vector<pf::Ref<GXMediaType>> contentTypes() const override { return types; }
    bool skipExplicit() const override { return skipsExplicit; }

    int32_t state = 0;
    pf::IRef<GXMediaAsset> item;
    std::vector<pf::Ref<GXMediaType>> types;
    bool skipsExplicit = false;

private:
    ~FakePlayer() override = default;
};

// The shared player manager with only the fake player's class, for its lifetime.
class FakePlayerManager final {
public:
    FakePlayerManager() : player(pf::make<FakePlayer>()) {
        pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
        manager->_resetForTesting();
        // The factory captures its own reference rather than `this`. It therefore goes on
        // returning the player made here, even if a test assigns another one to the `player`
        // field.
        pf::Ref<FakePlayer> shared = player;
        manager->registerPlayerClass<FakePlayer>([shared] { return pf::Ref<GXMediaPlayer>(shared); });
    }
    ~FakePlayerManager() { GXMediaPlayerManager::sharedInstance()->_resetForTesting(); }
    // A copy's destructor would reset the shared manager while the original scope was still in
    // use.
    FakePlayerManager(const FakePlayerManager&) = delete;
    FakePlayerManager& operator=(const FakePlayerManager&) = delete;

    pf::Ref<FakePlayer> player;
};
