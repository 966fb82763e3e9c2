#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "youtube/WQUYTListSection.h"
#include "youtube/WQUYTVideoPlaybackAspect.h"

class WQUYTListDataSourceAspect;

// The rows of a section of videos: each shows the video's title, author, length, views and likes,
// plays it when chosen (the whole section as a list when the section is one), hands pages that
// arrive to the playing list and moves the selection to the last video played. Main thread.
class WQUYTVideoListSectionHandler final : public pf::Object,
                                           public WQUYTListSectionHandling,
                                           public WQUYTVideoPlaybackAspectDelegate {
public:
    static constexpr float kThumbnailAspectRatio = 1.3333334f;
    static constexpr float kLikesBadgeImageAlpha = 0.35f;

    // Makes itself the playback aspect's delegate.
    WQUYTVideoListSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& listDataSourceAspect,
                                 pf::Ref<WQUYTVideoPlaybackAspect> videoPlaybackAspect);

    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    std::optional<std::string> itemIDForIndex(const pf::IndexPath& path) override;
    std::optional<float> itemHeightForIndex(const pf::IndexPath& path) override;
    bool isItemPlayableAtIndex(const pf::IndexPath&) override { return true; }
    pf::Ref<GXControl> previewForIndexDefer(const pf::IndexPath& path, bool* deferred) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;
    void moreAssetsAvailableForSection(WQUYTAssetsInfo* info, int32_t section) override;
    bool moreAssetsFailedForSection(const pf::Error* error, int32_t section) override;

    bool loadMoreAssetsForVideoPlaybackAspect(WQUYTVideoPlaybackAspect& aspect) override;
    void playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect& aspect, const pf::Error* error) override;

    pf::Ref<WQUYTListDataSourceAspect> listDataSourceAspect() const { return _listDataSourceAspect.strongRef(); }
    const pf::Ref<WQUYTVideoPlaybackAspect>& videoPlaybackAspect() const { return _videoPlaybackAspect; }
    // 18-point light grey, cut at the tail, unless set.
    const pf::Value& likesBadgeTextAttributes();
    void setLikesBadgeTextAttributes(pf::Value attributes) { _likesBadgeTextAttributes = std::move(attributes); }

private:
    WQUYTAssetsListSection* assetsSection(int32_t section) const;
    pf::Ref<WQUYTMediaAsset> assetAt(const pf::IndexPath& path) const;
    // The section the playing list came from, when it was one of this handler's.
    std::optional<int32_t> playingSection() const;
    bool isPlaylistSection(int32_t section) const;

    pf::Weak<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Ref<WQUYTVideoPlaybackAspect> _videoPlaybackAspect;
    pf::Value _likesBadgeTextAttributes;
};
