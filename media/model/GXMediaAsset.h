#pragma once

#include "media/model/GXMediaObject.h"
#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Posted on the main thread with the asset as object when a title that is still arriving (a
// download, a video the cache prepares) can start playing.
inline constexpr const char* GXMediaAssetBecamePlayableNotification = "GXMediaAssetBecamePlayableNotification";
// Posted on the main thread with the asset as object when a title can no longer start playing.
inline constexpr const char* GXMediaAssetBecameUnplayableNotification = "GXMediaAssetBecameUnplayableNotification";

class GXControl;
class GXImageProxy;
class GXMediaCollection;
class GXMediaProvider;
class GXMediaType;
class GXMerchantInterface;
class GXResolution;

// One playable item: a song, a movie, an episode, a photo, a radio station, a trailer, a clip.
// Players, the player manager, parental controls, lists and the remote-control servers see items
// only through this interface; concrete assets derive from GXBaseMediaAsset and override what
// they know.
//
// Units: ...InMS are milliseconds, ...InSeconds whole seconds; duration() is in seconds, -1 for an
// item without a fixed length (a live stream). Star ratings of -1.0 mean "not rated". Strings
// and other objects that may be absent are optionals or null values.
class GXMediaAsset : public GXMediaObject {
public:
    // Identity and source.
    virtual pf::IRef<GXMediaProvider> provider() const = 0;
    virtual std::optional<std::string> assetID() const = 0;
    virtual std::optional<std::string> externalID() const = 0;
    virtual std::optional<std::string> serviceID() const = 0;
    virtual pf::Value sourceID() const = 0;
    virtual int32_t physicalMediaID() const = 0;
    virtual pf::Ref<GXMediaType> mediaType() const = 0;
    // Optional: the channel the item comes from.
    virtual pf::IRef<GXMerchantInterface> merchant() const;

    // Texts.
    virtual std::optional<std::string> title() const = 0;
    virtual std::optional<std::string> titleForSorting() const = 0;
    virtual std::optional<std::string> artist() const = 0;
    virtual std::optional<std::string> artistForSorting() const = 0;
    virtual std::optional<std::string> sceneName() const = 0;
    virtual std::optional<std::string> sceneSummary() const = 0;
    virtual std::optional<std::string> mediaSummary() const = 0;
    virtual std::optional<std::string> mediaDescription() const = 0;
    virtual std::optional<std::string> publisher() const = 0;
    virtual std::optional<std::string> composer() const = 0;
    virtual std::optional<std::string> composerForSorting() const = 0;
    virtual std::optional<std::string> copyright() const = 0;
    virtual std::optional<std::string> authorName() const = 0;
    virtual std::optional<std::string> keywords() const = 0;
    virtual std::optional<std::string> category() const = 0;
    virtual std::optional<std::string> broadcaster() const = 0;
    virtual std::optional<std::string> seriesName() const = 0;
    virtual std::optional<std::string> seriesNameForSorting() const = 0;
    virtual std::optional<std::string> episodeNumber() const = 0;

    // Series position.
    virtual uint32_t season() const = 0;
    virtual uint32_t episode() const = 0;

    // People: arrays of names.
    virtual pf::Value cast() const = 0;
    virtual pf::Value directors() const = 0;
    virtual pf::Value producers() const = 0;

    // Collections and genres.
    virtual std::vector<pf::IRef<GXMediaCollection>> collections() const = 0;
    virtual pf::IRef<GXMediaCollection> primaryCollection() const = 0;
    virtual pf::IRef<GXMediaCollection> artistCollection() const = 0;
    virtual std::optional<std::string> primaryCollectionTitle() const = 0;
    virtual std::optional<std::string> primaryCollectionTitleForSorting() const = 0;
    virtual int32_t primaryCollectionOrder() const = 0;
    virtual pf::Value genres() const = 0;
    virtual pf::Value primaryGenre() const = 0;

    // Ratings.
    virtual float userStarRating() const = 0;
    virtual void setUserStarRating(float rating) = 0;
    virtual float starRating() const = 0;
    virtual pf::Value rating() const = 0;
    virtual pf::Value ratingSystem() const = 0;
    virtual pf::Value ratingRank() const = 0;
    virtual int32_t parentalControlRatingSystemID() const = 0;
    virtual int32_t parentalControlRatingRank() const = 0;
    virtual bool isExplicit() const = 0;
    virtual bool isInappropriate() const = 0;
    virtual pf::Value viewCount() const = 0;

    // Format and flags.
    virtual bool isHD() const = 0;
    virtual bool isWidescreen() const = 0;
    virtual bool closedCaptioned() const = 0;
    virtual bool dolbyDigital() const = 0;
    virtual bool hasVideoContent() const = 0;
    virtual bool hasCoverArt() const = 0;
    virtual bool isDisabled() const = 0;
    virtual bool canBePlayedInShuffle() const = 0;
    virtual bool isScrubbable() const = 0;
    virtual bool isLocal() const = 0;
    virtual bool isAvailable() const = 0;
    virtual bool playable() const = 0;
    virtual bool shouldShowChapters() const = 0;
    virtual pf::Value mediaFlavor() const = 0;
    virtual pf::Ref<GXResolution> resolution() const = 0;
    virtual int32_t grFormat() const = 0;

    // Play history.
    virtual int32_t performanceCount() const = 0;
    // The position in milliseconds; answers whether the play counted as complete.
    virtual bool incrementPlayCount(uint32_t positionInMS) = 0;
    virtual bool hasBeenPlayed() const = 0;
    virtual void setHasBeenPlayed(bool played) = 0;
    virtual std::optional<pf::Date> lastPlayed() const = 0;
    virtual void setLastPlayed(std::optional<pf::Date> date) = 0;
    virtual void willBeginPlayback() = 0;
    virtual void skip() = 0;
    virtual void willBeDeleted() = 0;

    // Times.
    virtual int32_t duration() const = 0;
    virtual uint32_t bookmarkTimeInMS() const = 0;
    virtual void setBookmarkTimeInMS(uint32_t ms) = 0;
    virtual uint32_t bookmarkTimeInSeconds() const = 0;
    virtual void setBookmarkTimeInSeconds(uint32_t seconds) = 0;
    virtual uint32_t startTimeInMS() const = 0;
    virtual uint32_t startTimeInSeconds() const = 0;
    virtual uint32_t stopTimeInMS() const = 0;
    virtual uint32_t stopTimeInSeconds() const = 0;
    virtual uint32_t upNextPresentationTimeInSeconds() const = 0;
    virtual uint32_t upNextPresentationDurationInSeconds() const = 0;
    // The button sets a channel page floats over this video for a while (an array), or null.
    virtual pf::Value floatingButtonSets() const { return {}; }
    virtual double sceneStartTime() const = 0;
    virtual double sceneEndTime() const = 0;
    virtual std::optional<pf::Date> startDate() const = 0;

    // Dates.
    virtual std::optional<pf::Date> dateAcquired() const = 0;
    virtual std::optional<pf::Date> dateCreated() const = 0;
    virtual std::optional<pf::Date> datePublished() const = 0;
    virtual std::optional<std::string> dateAcquiredString() const = 0;
    virtual std::optional<std::string> dateCreatedString() const = 0;
    virtual std::optional<std::string> datePublishedString() const = 0;

    // Artwork and overlay.
    virtual pf::IRef<GXImageProxy> imageProxy() const = 0;
    virtual pf::IRef<GXImageProxy> imageProxyWithBookMarkTimeInMS(uint32_t ms) const = 0;
    // Optional: a control the description overlay shows in place of its own image and texts.
    virtual pf::Ref<GXControl> infoOverlay() const;
    // Optional: text attributes of that overlay's description.
    virtual pf::Value infoOverlayDescriptionAttributes() const;

    // URLs and resources.
    virtual std::optional<std::string> mediaURL() const = 0;
    virtual std::optional<std::string> previewURL() const = 0;
    virtual std::optional<std::string> secondScreenURL() const = 0;
    virtual pf::Value subtitleStyles() const = 0;
    virtual std::optional<std::string> subtitleStylesURL() const = 0;
    virtual std::optional<std::string> trickPlayURL() const = 0;
    virtual pf::Value trickPlayConfig() const = 0;
    virtual pf::Value outOfBandAlternateTracks() const = 0;
    // The video cache reads 1 and 2 as ways of matching cached data.
    virtual int32_t cachingIdentifierBehavior() const = 0;

    // Playback hooks.
    virtual void preparePlaybackContext() = 0;
    virtual void cleanUpPlaybackContext() = 0;
    virtual pf::Value playbackMetadata() const = 0;
    virtual void setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) = 0;
    virtual void* createMovieWithPropertiesCount(const void* properties, int32_t count) = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isPlayingOrPaused() const = 0;
    // Optional: whether the manager's track pop-up may show for this item; nullopt when the
    // asset has no opinion.
    virtual std::optional<bool> shouldShowTrackPopup() const;
    // Optional: items whose every play must be authorised again.
    virtual bool alwaysRequiresAuthorization() const;

protected:
    ~GXMediaAsset() = default;
};
