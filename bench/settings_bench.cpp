// Costs of the parental decisions a screen asks for as it shows rows: an asset's access mode
// (restrictions on, a rated movie, the lists of 140 rating systems stored) and a system's list of
// ratings from a full-size movie table, each against one read of a preference key, which is what
// every decision does at least once.
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "mediacore/library/LMContentRatings.h"
#include "mediacore/library/LMLibraryServices.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "settings/parental/WQURatingInfoDatabase.h"

#include "bench/Compare.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCalls = 1000;

// 720 movie rows over 140 systems, as the media core's table has.
class BenchRatingTables final : public LMLibraryServices {
public:
    BenchRatingTables() {
        for (int i = 0; i < 720; ++i) {
            LMContentRating row{};
            row.systemID = 1 + i % 140;
            std::snprintf(row.label, sizeof row.label, "Rating %d", i);
            row.rank = uint32_t(100 * (1 + i / 140));
            row.userVisible = 1;
            movies.push_back(row);
        }
        LMSetLibraryServices(this);
    }
    const LMContentRating* ratingGetMovieRatings(int32_t* count) override {
        *count = int32_t(movies.size());
        return movies.data();
    }
    std::vector<LMContentRating> movies;
};

class Movie final : public GXBaseMediaAsset {
public:
    Movie() : GXBaseMediaAsset(nullptr) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    int32_t parentalControlRatingRank() const override { return 400; }
};

// A box root of its own, made once for the program and removed when it ends.
void useScratchRoot() {
    static char folder[] = "/tmp/settings-bench.XXXXXX";
    static bool made = [] {
        if (!mkdtemp(folder)) return false;
        setenv("VIMMERA_ROOT", folder, 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
        return true;
    }();
    (void)made;
}

pf::Ref<GXParentalControlManager> restrictedManager() {
    useScratchRoot();
    auto manager = pf::make<GXParentalControlManager>(GXParentalControlManager::IndependentInstance{});
    manager->installRatingDatabase();
    if (!manager->setPin(std::string("1234"))) std::abort();
    manager->setAccessControlEnabled(true);
    manager->setDefaultRatingSystemID(1);
    for (const char* type : {"movie", "storeRentalMovie", "TVShow", "storeRentalTVShow"})
        manager->setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(2, type, {}, 300);
    return manager;
}

void oneRead() {
    auto preferences = sharedDorvanePreferences();
    for (int i = 0; i < kCalls; ++i)
        benchmark::DoNotOptimize(preferences->objectForKey("ParentalControlMediaAccessModes"));
}

void BM_AssetDecisionAgainstOnePreferenceRead(benchmark::State& state) {
    BenchRatingTables tables;
    auto manager = restrictedManager();
    auto movie = pf::make<Movie>();
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(manager->computeAccessModeForAsset(*movie));
        },
        oneRead, 10);
}

void BM_RatingListAgainstOnePreferenceRead(benchmark::State& state) {
    BenchRatingTables tables;
    (void)restrictedManager();
    auto database = pf::make<WQURatingInfoDatabase>();
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < kCalls; ++i)
                benchmark::DoNotOptimize(database->ratingEntriesForTypeSystemID(*GXMediaType::movie(), 7));
        },
        oneRead, 50);
}

BENCHMARK(BM_AssetDecisionAgainstOnePreferenceRead)->Iterations(20);
BENCHMARK(BM_RatingListAgainstOnePreferenceRead)->Iterations(20);

}  // namespace
