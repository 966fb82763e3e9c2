#include "media/model/GXMediaType.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "store/catalog/KRXBlueDotUtilities.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

const pf::Date kStart = pf::Date::dateWithTimeIntervalSince1970(1700000000);
const pf::Date kBefore = kStart.dateByAddingTimeInterval(-86400);
const pf::Date kAfter = kStart.dateByAddingTimeInterval(86400);

class Favorite final : public pf::Object, public KRXBlueDotStoreFavorite {
public:
    std::optional<pf::Date> start;
    std::set<int64_t> seasons;
    std::optional<int64_t> latestSeason;
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodes;
    std::optional<bool> saved;  // set for a podcast favourite

    std::optional<pf::Date> autoBlueDotStartDate() const override { return start; }
    std::set<int64_t> autoBlueDotSeasons() const override { return seasons; }
    std::optional<int64_t> latestSeasonID() const override { return latestSeason; }
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodeBlueDotParametersForLatestSeason() const override {
        return episodes;
    }
    std::optional<bool> isSaved() const override { return saved; }

private:
    ~Favorite() override = default;
};

enum class Bookmark { None, Partly, Played };
enum class Record { None, Watched, Unwatched };

class KRXBlueDotUtilitiesTest : public testing::Test {
protected:
    // The bookmark service is the process's: later tests must not see this one's marks.
    ~KRXBlueDotUtilitiesTest() override {
        KRXMusicStoreShowInfo::resetForTesting();
        KRXBookmarkService::sharedInstance()->resetForRetailWithCompletion();
    }

    // An episode of its own id, so that no case sees another's bookmark or record.
    pf::Ref<KRXEpisodeBlueDotParameters> episode(pf::Ref<GXMediaType> type, pf::Date released, bool purchased,
                                                 Bookmark bookmark, Record record) {
        auto parameters = pf::make<KRXEpisodeBlueDotParameters>();
        parameters->setItemID("ep" + std::to_string(++_next));
        parameters->setMediaType(type);
        parameters->setReleaseDate(released);
        parameters->setHasBeenPurchased(purchased);
        if (bookmark != Bookmark::None) {
            auto service = KRXBookmarkService::sharedInstance();
            auto kind = type == GXMediaType::podcast() ? kKRXDataTypePodcast : kKRXDataTypeTVShow;
            auto mark = service->bookmarkForKey(pf::make<KRXBookmarkKey>(parameters->itemID(), kind));
            if (bookmark == Bookmark::Played) mark->setHasBeenPlayed(true);
            else mark->setBookmarkTime(120);
            service->updateBookmark(mark);
        }
        if (record != Record::None) {
            auto info = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(parameters->itemID(), type, true);
            if (record == Record::Watched) info->markAsWatched();
            else info->markAsUnwatched();
        }
        return parameters;
    }

    vtest::TestRoot root;
    int _next = 0;
};

TEST_F(KRXBlueDotUtilitiesTest, StatesFollowBookmarkRecordPurchaseAndFavorite) {
    auto show = pf::make<Favorite>();
    show->start = kStart;
    show->seasons = {7};
    auto podcast = pf::make<Favorite>();
    podcast->start = kStart;
    podcast->saved = true;
    auto dropped = pf::make<Favorite>();
    dropped->start = kStart;
    dropped->saved = false;
    auto fresh = pf::make<Favorite>();  // no start date yet

    struct Case {
        const char* what;
        pf::Ref<GXMediaType> type;
        pf::Date released;
        bool purchased;
        Bookmark bookmark;
        Record record;
        std::optional<int64_t> season;
        Favorite* favorite;
        int64_t state;
    };
    const auto tv = GXMediaType::TVShow();
    const Case cases[] = {
        {"a kind without marks", GXMediaType::movie(), kAfter, false, Bookmark::None, Record::None, {}, show.get(), 0},
        {"nothing known, no favourite", tv, kAfter, false, Bookmark::None, Record::None, {}, nullptr, 0},
        {"partly played", tv, kBefore, false, Bookmark::Partly, Record::None, {}, nullptr, 1},
        {"partly played after a watched mark", tv, kBefore, true, Bookmark::Partly, Record::Watched, {}, nullptr, 1},
        {"marked unwatched", tv, kBefore, true, Bookmark::None, Record::Unwatched, {}, nullptr, 2},
        {"marked watched though new", tv, kAfter, false, Bookmark::None, Record::Watched, {}, show.get(), 0},
        {"bought, unmarked", tv, kAfter, true, Bookmark::None, Record::None, {}, show.get(), 0},
        {"played, new", tv, kAfter, false, Bookmark::Played, Record::None, {}, show.get(), 0},
        {"new since the favourite", tv, kAfter, false, Bookmark::None, Record::None, {}, show.get(), 2},
        {"released on the start date", tv, kStart, false, Bookmark::None, Record::None, {}, show.get(), 2},
        {"out before the favourite", tv, kBefore, false, Bookmark::None, Record::None, {}, show.get(), 0},
        {"new in a marked season", tv, kAfter, false, Bookmark::None, Record::None, 7, show.get(), 2},
        {"new in another season", tv, kAfter, false, Bookmark::None, Record::None, 8, show.get(), 0},
        {"favourite without a start date", tv, kAfter, false, Bookmark::None, Record::None, {}, fresh.get(), 0},
        {"new podcast episode", GXMediaType::podcast(), kAfter, false, Bookmark::None, Record::None, {}, podcast.get(), 2},
        {"podcast no longer subscribed", GXMediaType::podcast(), kAfter, false, Bookmark::None, Record::None, {}, dropped.get(), 0},
    };
    for (const auto& c : cases) {
        auto parameters = episode(c.type, c.released, c.purchased, c.bookmark, c.record);
        EXPECT_EQ(KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(parameters, c.season, c.favorite),
                  c.state)
            << c.what;
    }
    EXPECT_EQ(KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(nullptr, {}, show.get()), 0);
}

TEST_F(KRXBlueDotUtilitiesTest, RedDotsCountTheLatestSeasonOrFlagAPodcast) {
    const auto tv = GXMediaType::TVShow();
    auto show = pf::make<Favorite>();
    show->start = kStart;
    show->seasons = {7};
    show->latestSeason = 7;
    show->episodes = {episode(tv, kAfter, false, Bookmark::None, Record::None),
                      episode(tv, kBefore, false, Bookmark::Partly, Record::None),
                      episode(tv, kAfter, false, Bookmark::Played, Record::None),
                      episode(tv, kBefore, false, Bookmark::None, Record::None)};
    EXPECT_EQ(KRXBlueDotUtilities::redDotCountForStoreFavorite(*show), 2);
    show->latestSeason = 8;  // a season whose new episodes are not marked by themselves
    EXPECT_EQ(KRXBlueDotUtilities::redDotCountForStoreFavorite(*show), 1);

    auto podcast = pf::make<Favorite>();
    podcast->start = kStart;
    podcast->saved = true;
    podcast->episodes = {episode(GXMediaType::podcast(), kBefore, false, Bookmark::None, Record::None)};
    EXPECT_EQ(KRXBlueDotUtilities::redDotCountForStoreFavorite(*podcast), 0);
    podcast->episodes.push_back(episode(GXMediaType::podcast(), kAfter, false, Bookmark::None, Record::None));
    podcast->episodes.push_back(episode(GXMediaType::podcast(), kAfter, false, Bookmark::None, Record::None));
    EXPECT_EQ(KRXBlueDotUtilities::redDotCountForStoreFavorite(*podcast), 2147483647);
}

}  // namespace
