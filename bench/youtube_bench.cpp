// Costs of finding a row of a channel list by its item identifier, as the list does to restore
// its selection and a feed row does when its preload answers: the last of 1,000 feed rows and of
// 1,000 video rows, the list's aspect asking the section's handler for each row's identifier,
// against a search of 1,000 plain menu rows by theirs. Prints the ratio to the plain search.
#include "bench/Compare.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideoListSectionHandler.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Passed as the asset count and the query total too, so the section describes a result that is
// already complete.
constexpr int kRows = 1000;

// Sets up both sides of the comparison over the same identifiers. The aspect keeps a lambda that
// captures this, so a Rows must stay where it was built: a copy would share an aspect still
// calling into the first object.
struct Rows {
    explicit Rows(bool videos) {
        aspect = pf::make<WQUYTListDataSourceAspect>(nullptr, nullptr);
        std::vector<pf::Ref<pf::Object>> assets;
        for (int i = 0; i < kRows; ++i) {
            if (videos) {
                auto video = pf::make<WQUYTMediaAsset>();
                video->setObjectForKey("video-" + std::to_string(i), "id");
                assets.push_back(video);
            } else {
                // The running number gives each row its own search term or video id, so the wanted
                // row is not matched by an earlier one.
                assets.push_back(WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm("term " + std::to_string(i)));
            }
        }
        auto section = pf::make<WQUYTAssetsListSection>();
        section->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
            videos ? WQUYTAssetsInfoTypeVideos : WQUYTAssetsInfoTypeFeeds, assets, kRows, kRows, std::nullopt));
        if (videos) {
            videoHandler = pf::make<WQUYTVideoListSectionHandler>(aspect, nullptr);
            handler = pf::IRef<WQUYTListSectionHandling>(videoHandler);
        } else {
            feedHandler = pf::make<WQUYTCollectionListSectionHandler>(aspect, nullptr);
            handler = pf::IRef<WQUYTListSectionHandling>(feedHandler);
        }
        // The section type is ignored because the aspect holds a single section, and the one
        // handler made above serves it.
        aspect->setSectionHandlerSelecting([this](int32_t) { return handler; });
        aspect->setSections({section});
        last = *handler->itemIDForIndex(*pf::IndexPath::make(0, kRows - 1));
        for (int i = 0; i < kRows; ++i) {
            auto item = GXMenuItem::control();
            // The plain rows take their identifiers from the handler, so both searches compare the
            // same strings.
            item->setIdentifier(*handler->itemIDForIndex(*pf::IndexPath::make(0, i)));
            plain.push_back(item);
        }
    }
    // Scans from the front and stops at the first match, so finding last costs 1,000 comparisons.
    // The result is null when nothing matches.
    pf::Ref<pf::IndexPath> plainSearch() const {
        for (size_t i = 0; i < plain.size(); ++i)
            if (plain[i]->identifier() == last) return pf::IndexPath::make(0, int32_t(i));
        return nullptr;
    }

    pf::Ref<WQUYTListDataSourceAspect> aspect;
    pf::Ref<WQUYTCollectionListSectionHandler> feedHandler;
    pf::Ref<WQUYTVideoListSectionHandler> videoHandler;
    // Refers to whichever of the two handlers the constructor made; the other one stays null.
    pf::IRef<WQUYTListSectionHandling> handler;
    std::vector<pf::Ref<GXMenuItem>> plain;
    std::string last;
};

void lastRowByItemID(benchmark::State& state, bool videos) {
    Rows rows(videos);
    auto found = rows.aspect->indexForItemID(rows.last);
    // Checked once before timing: both searches must land on row 999. A lookup that failed early
    // would otherwise be timed as a very fast one.
    if (!found || found->row() != kRows - 1 || rows.plainSearch()->row() != kRows - 1) std::abort();
    // The aspect's lookup is the measured side and the plain scan the baseline. DoNotOptimize
    // keeps the compiler from dropping a search whose result is not used.
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(rows.aspect->indexForItemID(rows.last)); },
        [&] { benchmark::DoNotOptimize(rows.plainSearch()); }, 4.0);
}

void BM_LastOfAThousandFeedRowsByItemID(benchmark::State& state) { lastRowByItemID(state, false); }
void BM_LastOfAThousandVideoRowsByItemID(benchmark::State& state) { lastRowByItemID(state, true); }
BENCHMARK(BM_LastOfAThousandFeedRowsByItemID)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastOfAThousandVideoRowsByItemID)->Unit(benchmark::kMicrosecond);

}  // namespace
