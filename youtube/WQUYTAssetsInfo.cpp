#include "youtube/WQUYTAssetsInfo.h"

#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

pf::Ref<WQUYTAssetsInfo> WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
    int32_t type, std::vector<pf::Ref<pf::Object>> assets, int32_t count, int32_t totalQueryResults,
    std::optional<pf::Date> timeStamp) {
    return pf::make<WQUYTAssetsInfo>(type, std::move(assets), count, totalQueryResults, timeStamp);
}

pf::Ref<WQUYTAssetsInfo> WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(const WQUYTVideosDocument& document,
                                                                         std::optional<pf::Date> timeStamp) {
    std::vector<pf::Ref<pf::Object>> assets(document.videos().begin(), document.videos().end());
    return infoWithTypeAssetsCountTotalQueryResultsTimeStamp(WQUYTAssetsInfoTypeVideos, std::move(assets),
                                                             int32_t(document.count()), document.totalVideos(), timeStamp);
}

pf::Ref<WQUYTAssetsInfo> WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(const WQUYTCollectionsDocument& document,
                                                                              std::optional<pf::Date> timeStamp) {
    std::vector<pf::Ref<pf::Object>> assets;
    for (const auto& collection : document.collections())
        if (auto spec = document.spec()->videosDocumentSpecForCollection(*collection)) assets.push_back(spec);
    return infoWithTypeAssetsCountTotalQueryResultsTimeStamp(WQUYTAssetsInfoTypeFeeds, std::move(assets),
                                                             int32_t(document.count()), document.totalCollections(),
                                                             timeStamp);
}
