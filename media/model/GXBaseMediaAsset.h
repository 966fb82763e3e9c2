#pragma once

#include "media/model/GXMediaAsset.h"

// An asset that answers every operation with a fixed default, so that a concrete asset overrides
// only what it knows. It holds nothing but its provider; the setters store nothing.
class GXBaseMediaAsset : public pf::Object, public GXMediaAsset {
public:
    explicit GXBaseMediaAsset(pf::IRef<GXMediaProvider> provider);

    // GXMediaObject
    bool isValid() const override { return true; }
    pf::Value mediaObjectID() const override;

    // Identity and source.
    pf::IRef<GXMediaProvider> provider() const override { return _provider; }
    std::optional<std::string> assetID() const override { return std::nullopt; }
    std::optional<std::string> externalID() const override { return assetID(); }
    // "com.zelto.vimmera.provider.<merchant id>", or nullopt without a merchant id.
    std::optional<std::string> serviceID() const override;
    pf::Value sourceID() const override { return {}; }
    int32_t physicalMediaID() const override { return -1; }
    pf::Ref<GXMediaType> mediaType() const override;

    // Texts.
    std::optional<std::string> title() const override;
    std::optional<std::string> titleForSorting() const override { return title(); }
    std::optional<std::string> artist() const override { return std::nullopt; }
    std::optional<std::string> artistForSorting() const override { return std::nullopt; }
    std::optional<std::string> sceneName() const override { return std::nullopt; }
    std::optional<std::string> sceneSummary() const override { return std::nullopt; }
    std::optional<std::string> mediaSummary() const override { return std::nullopt; }
    std::optional<std::string> mediaDescription() const override { return std::nullopt; }
    std::optional<std::string> publisher() const override { return std::nullopt; }
    std::optional<std::string> composer() const override { return std::nullopt; }
    std::optional<std::string> composerForSorting() const override { return std::nullopt; }
    std::optional<std::string> copyright() const override { return std::nullopt; }
    std::optional<std::string> authorName() const override { return std::nullopt; }
    std::optional<std::string> keywords() const override { return std::nullopt; }
    std::optional<std::string> category() const override { return std::nullopt; }
    std::optional<std::string> broadcaster() const override { return std::nullopt; }
    std::optional<std::string> seriesName() const override { return std::nullopt; }
    std::optional<std::string> seriesNameForSorting() const override { return std::nullopt; }
    std::optional<std::string> episodeNumber() const override { return std::nullopt; }

    uint32_t season() const override { return 0; }
    uint32_t episode() const override { return 0; }

    pf::Value cast() const override { return pf::Value::array(); }
    pf::Value directors() const override { return pf::Value::array(); }
    pf::Value producers() const override { return pf::Value::array(); }

    std::vector<pf::IRef<GXMediaCollection>> collections() const override { return {}; }
    pf::IRef<GXMediaCollection> primaryCollection() const override { return nullptr; }
    pf::IRef<GXMediaCollection> artistCollection() const override { return nullptr; }
    std::optional<std::string> primaryCollectionTitle() const override;
    std::optional<std::string> primaryCollectionTitleForSorting() const override;
    int32_t primaryCollectionOrder() const override { return -1; }
    pf::Value genres() const override { return pf::Value::array(); }
    pf::Value primaryGenre() const override { return {}; }

    float userStarRating() const override { return -1.0f; }
    void setUserStarRating(float) override {}
    float starRating() const override { return -1.0f; }
    pf::Value rating() const override { return {}; }
    pf::Value ratingSystem() const override { return {}; }
    pf::Value ratingRank() const override { return {}; }
    int32_t parentalControlRatingSystemID() const override { return 0; }
    int32_t parentalControlRatingRank() const override { return 0; }
    bool isExplicit() const override { return false; }
    bool isInappropriate() const override { return false; }
    pf::Value viewCount() const override { return {}; }

    bool isHD() const override { return false; }
    bool isWidescreen() const override { return false; }
    bool closedCaptioned() const override { return false; }
    bool dolbyDigital() const override { return false; }
    bool hasVideoContent() const override { return false; }
    bool hasCoverArt() const override { return false; }
    bool isDisabled() const override { return false; }
    bool canBePlayedInShuffle() const override { return false; }
    bool isScrubbable() const override { return true; }
    // Whether mediaURL() is a file URL.
    bool isLocal() const override;
    bool isAvailable() const override { return true; }
    bool playable() const override { return true; }
    bool shouldShowChapters() const override { return true; }
    pf::Value mediaFlavor() const override { return {}; }
    pf::Ref<GXResolution> resolution() const override;
    int32_t grFormat() const override { return -1; }

    int32_t performanceCount() const override { return 0; }
    bool incrementPlayCount(uint32_t) override { return false; }
    bool hasBeenPlayed() const override { return true; }
    void setHasBeenPlayed(bool) override {}
    std::optional<pf::Date> lastPlayed() const override { return std::nullopt; }
    void setLastPlayed(std::optional<pf::Date>) override {}
    void willBeginPlayback() override {}
    void skip() override {}
    void willBeDeleted() override {}

    int32_t duration() const override { return 0; }
    uint32_t bookmarkTimeInMS() const override { return 0; }
    void setBookmarkTimeInMS(uint32_t) override {}
    // 0 up to a whole second, then truncated: a bookmark that close to the start is no bookmark.
    uint32_t bookmarkTimeInSeconds() const override;
    void setBookmarkTimeInSeconds(uint32_t seconds) override;
    uint32_t startTimeInMS() const override { return 0; }
    uint32_t startTimeInSeconds() const override;
    uint32_t stopTimeInMS() const override { return 0; }
    uint32_t stopTimeInSeconds() const override;
    uint32_t upNextPresentationTimeInSeconds() const override { return 0; }
    uint32_t upNextPresentationDurationInSeconds() const override { return 0; }
    double sceneStartTime() const override { return 0; }
    double sceneEndTime() const override { return 0; }
    std::optional<pf::Date> startDate() const override { return std::nullopt; }

    std::optional<pf::Date> dateAcquired() const override { return std::nullopt; }
    std::optional<pf::Date> dateCreated() const override { return std::nullopt; }
    std::optional<pf::Date> datePublished() const override { return std::nullopt; }
    std::optional<std::string> dateAcquiredString() const override;
    std::optional<std::string> dateCreatedString() const override;
    std::optional<std::string> datePublishedString() const override;

    pf::IRef<GXImageProxy> imageProxy() const override;
    pf::IRef<GXImageProxy> imageProxyWithBookMarkTimeInMS(uint32_t) const override {
        return imageProxy();
    }

    std::optional<std::string> mediaURL() const override { return std::nullopt; }
    std::optional<std::string> previewURL() const override { return std::nullopt; }
    std::optional<std::string> secondScreenURL() const override { return std::nullopt; }
    pf::Value subtitleStyles() const override { return {}; }
    std::optional<std::string> subtitleStylesURL() const override { return std::nullopt; }
    std::optional<std::string> trickPlayURL() const override { return std::nullopt; }
    pf::Value trickPlayConfig() const override { return {}; }
    pf::Value outOfBandAlternateTracks() const override { return {}; }
    int32_t cachingIdentifierBehavior() const override { return 0; }

    void preparePlaybackContext() override {}
    void cleanUpPlaybackContext() override {}
    pf::Value playbackMetadata() const override { return {}; }
    void setPlaybackMetadataValueForKey(const pf::Value&, const std::string&) override {}
    void* createMovieWithPropertiesCount(const void*, int32_t) override { return nullptr; }
    // Asks the player manager's active player.
    bool isPlaying() const override;
    bool isPlayingOrPaused() const override;

    std::vector<pf::IRef<GXMediaCollection>> mediaCollections() const { return {}; }
    void logDescription() const {}

    // Equal to another asset with the same assetID; an asset without one equals only itself.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

protected:
    ~GXBaseMediaAsset() override;

private:
    bool isThePlayingItem(bool acceptPaused) const;

    const pf::IRef<GXMediaProvider> _provider;
};
