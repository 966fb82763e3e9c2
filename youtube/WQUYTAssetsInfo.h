#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

class WQUYTCollectionsDocument;
class WQUYTVideosDocument;

enum : int32_t {
    WQUYTAssetsInfoTypeVideos = 0,  // the assets are WQUYTMediaAssets
    WQUYTAssetsInfoTypeFeeds = 1,   // the assets are feed specs that open lists
};

// One accumulating result set of a list section: what was received, how many results were asked
// for so far (the start index of the next page minus 1, which may exceed the assets held when
// videos were filtered out), the total the service reports, and the load generation it belongs to.
class WQUYTAssetsInfo final : public pf::Object {
public:
    static pf::Ref<WQUYTAssetsInfo> infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
        int32_t type, std::vector<pf::Ref<pf::Object>> assets, int32_t count, int32_t totalQueryResults,
        std::optional<pf::Date> timeStamp);
    static pf::Ref<WQUYTAssetsInfo> infoFromVideosDocumentTimeStamp(const WQUYTVideosDocument& document,
                                                                    std::optional<pf::Date> timeStamp);
    static pf::Ref<WQUYTAssetsInfo> infoFromCollectionsDocumentTimeStamp(const WQUYTCollectionsDocument& document,
                                                                         std::optional<pf::Date> timeStamp);

    WQUYTAssetsInfo(int32_t type, std::vector<pf::Ref<pf::Object>> assets, int32_t count, int32_t totalQueryResults,
                    std::optional<pf::Date> timeStamp)
        : _type(type), _assets(std::move(assets)), _count(count), _totalQueryResults(totalQueryResults),
          _timeStamp(timeStamp) {}

    int32_t type() const { return _type; }
    const std::vector<pf::Ref<pf::Object>>& assets() const { return _assets; }
    void setAssets(std::vector<pf::Ref<pf::Object>> assets) { _assets = std::move(assets); }
    int32_t count() const { return _count; }
    void setCount(int32_t count) { _count = count; }
    int32_t totalQueryResults() const { return _totalQueryResults; }
    void setTotalQueryResults(int32_t total) { _totalQueryResults = total; }
    const std::optional<pf::Date>& timeStamp() const { return _timeStamp; }
    void setTimeStamp(std::optional<pf::Date> timeStamp) { _timeStamp = timeStamp; }

private:
    const int32_t _type;
    std::vector<pf::Ref<pf::Object>> _assets;
    int32_t _count;
    int32_t _totalQueryResults;
    std::optional<pf::Date> _timeStamp;
};
