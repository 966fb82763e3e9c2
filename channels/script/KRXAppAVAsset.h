#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"

#include <mutex>
#include <optional>
#include <string>

class KRXBookmark;
class LKLockupElement;
class LKMediaElement;
class LKTimelineElement;

// The playable asset of a markup-template application's audio or video element. The element
// carries the media's own fields (address, identifier, type, service, duration); the lockup it
// names as related content gives the texts and the artwork, which a playing scene's texts
// override. The resume point is kept by the bookmark service, under the element's "bookmarkID",
// as a video extra.
class KRXAppAVAsset final : public GXBaseMediaAsset, public GXMediaAssetDerivesMediaURL {
public:
    explicit KRXAppAVAsset(pf::Ref<LKMediaElement> avElement);

    const pf::Ref<LKMediaElement>& avElement() const { return _avElement; }
    pf::Ref<LKTimelineElement> scenesTimeline() const;
    // Set by the template player while a scene of the timeline plays.
    std::optional<std::string> sceneTitle() const;
    void setSceneTitle(std::optional<std::string> text);
    void setSceneSummary(std::optional<std::string> text);
    std::optional<std::string> sceneDescription() const;
    void setSceneDescription(std::optional<std::string> text);
    std::optional<std::string> sceneImageURL() const;
    void setSceneImageURL(std::optional<std::string> url);
    // Fetched on first use; none without a bookmark id.
    pf::Ref<KRXBookmark> bookmark() const;

    // Fixed at the first call.
    std::optional<std::string> assetID() const override;
    std::optional<std::string> title() const override;
    std::optional<std::string> sceneName() const override { return sceneTitle(); }
    std::optional<std::string> sceneSummary() const override;
    std::optional<std::string> mediaDescription() const override;
    std::optional<std::string> mediaURL() const override;
    std::optional<std::string> imageURL() const;
    pf::IRef<GXImageProxy> imageProxy() const override;
    bool hasCoverArt() const override;
    pf::Ref<GXMediaType> mediaType() const override;
    bool hasVideoContent() const override;
    pf::Value playbackMetadata() const override;
    std::optional<std::string> serviceID() const override;
    int32_t duration() const override;
    uint32_t bookmarkTimeInMS() const override;
    // Close enough to the end counts as seen to the end: the bookmark goes back to the start.
    void setBookmarkTimeInMS(uint32_t ms) override;
    void setHasBeenPlayed(bool played) override;
    // Brings the bookmarks up to date first; never fails.
    void resolveMediaURL(Completion completion) override;

private:
    ~KRXAppAVAsset() override;

    bool isVideo() const;
    pf::Ref<LKLockupElement> lockupElement() const;
    pf::Ref<KRXBookmark> _assetBookmark() const;
    void _updateBookmark(const pf::Ref<KRXBookmark>& bookmark) const;

    const pf::Ref<LKMediaElement> _avElement;
    pf::Weak<LKTimelineElement> _scenesTimeline;
    mutable std::mutex _lock;
    std::optional<std::string> _sceneTitle;
    std::optional<std::string> _sceneSummary;
    std::optional<std::string> _sceneDescription;
    std::optional<std::string> _sceneImageURL;
    mutable pf::Ref<KRXBookmark> _bookmark;
    mutable std::optional<std::string> _identifier;
};
