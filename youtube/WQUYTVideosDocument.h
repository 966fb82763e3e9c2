#pragma once

#include "platform/videoservice/YTSearchRequest.h"
#include "youtube/WQUYTDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WQUYTMediaAsset;
namespace pf {
class Notification;
}
class WQUYTVideosDocumentSpec;

// A page of a videos list: the spec's request from a start index, filtered for this box and the
// account (restricted regions, playable renditions) and tied to the favourites set.
class WQUYTVideosDocument final : public WQUYTDocument, public YTSearchRequestDelegate {
public:
    explicit WQUYTVideosDocument(pf::Ref<WQUYTVideosDocumentSpec> spec);
    ~WQUYTVideosDocument() override;

    const pf::Ref<WQUYTVideosDocumentSpec>& spec() const { return _spec; }
    // 1-based index of the first result wanted.
    uint32_t startIndex() const { return _startIndex; }
    void setStartIndex(uint32_t startIndex) { _startIndex = startIndex; }
    uint32_t count() const { return _count; }
    void setCount(uint32_t count) { _count = count; }
    const std::optional<std::string>& timeFilter() const { return _timeFilter; }
    void setTimeFilter(std::optional<std::string> timeFilter) { _timeFilter = std::move(timeFilter); }

    const std::vector<pf::Ref<WQUYTMediaAsset>>& videos() const { return _videos; }
    int32_t totalVideos() const { return _totalVideos; }

    void searchRequestReceivedVideosStartIndexVideosRemaining(YTSearchRequest* request,
                                                              const std::vector<pf::Ref<YTVideo>>& videos,
                                                              uint32_t startIndex, uint32_t videosRemaining) override;
    void searchRequestDidFailWithError(YTSearchRequest* request, const pf::Ref<pf::Error>& error) override;

    // Whether the video may not be shown in this box's region.
    static bool _isYTVideoRestricted(const YTVideo& video);

protected:
    void _loadRequest() override;
    void _cancelLoad() override;

private:
    std::vector<pf::Ref<WQUYTMediaAsset>> _evaluateVideos(const std::vector<pf::Ref<YTVideo>>& videos) const;
    void _favoritesUpdated(pf::Notification* notification);
    void stopWaitingForFavorites();

    pf::Ref<WQUYTVideosDocumentSpec> _spec;
    uint32_t _startIndex = 1;
    uint32_t _count = 0;
    std::optional<std::string> _timeFilter;
    std::vector<pf::Ref<WQUYTMediaAsset>> _videos;
    int32_t _totalVideos = 0;
    pf::Ref<YTSearchRequest> _request;
    std::optional<std::vector<pf::Ref<YTVideo>>> _videosPendingEvaluation;
};

// A new asset of the service's video with the keys of a channel video; null when the video has
// no rendition the players can use.
pf::Ref<WQUYTMediaAsset> WQUYTMediaAssetWithVideo(const pf::Ref<YTVideo>& video, bool restricted);
