#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "mediacore/library/LMContentRatings.h"
#include "mediacore/library/LMLibraryServices.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalMerchantDefaultsInterface.h"
#include "settings/parental/WQURatingInfoDatabase.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vtest {

// The media core's rating tables as a box would carry them, small enough to reason about:
// system 1 with the US TV ratings ("Not Rated" and "Unrated" never offered), system 2 whose TV
// ratings are all hidden, system 3 with three TV ratings, and movie rows of each. Names: "us-tv"
// and "us-movies" are system 1, "gb-tv" system 2; anything else the default system 1.
class FixtureRatingTables final : public LMLibraryServices {
public:
    FixtureRatingTables() {
        tv = {row(1, "Not Rated", 0, false), row(1, "TV-Y", 100), row(1, "TV-Y7", 200), row(1, "TV-G", 300),
              row(1, "TV-PG", 400), row(1, "TV-14", 500, true, true), row(1, "TV-MA", 600),
              row(1, "Unrated", 900, false), row(2, "U", 100, false), row(2, "PG", 300, false),
              row(3, "Tous", 150), row(3, "12", 450), row(3, "18", 700)};
        movies = {row(1, "R", 400), row(1, "G", 100), row(1, "PG", 200), row(1, "PG-13", 300, true, true),
                  row(1, "NC-17", 500), row(2, "U", 100), row(2, "15", 400), row(3, "Tous", 150),
                  row(3, "12", 450), row(3, "18", 700)};
        LMSetLibraryServices(this);
    }
    ~FixtureRatingTables() override { LMSetLibraryServices(nullptr); }

    const LMContentRating* ratingGetMovieRatings(int32_t* count) override {
        *count = int32_t(movies.size());
        return movies.data();
    }
    const LMContentRating* ratingGetTVRatings(int32_t* count) override {
        *count = int32_t(tv.size());
        return tv.data();
    }
    int32_t ratingSystemFromName(const char* name, int32_t* kind) override {
        static const std::map<std::string, std::pair<int32_t, int32_t>> names = {
            {"us-tv", {1, 2}}, {"us-movies", {1, 1}}, {"gb-tv", {2, 2}}};
        auto found = names.find(name ? name : "");
        if (found == names.end()) {
            *kind = 1;
            return 1;
        }
        *kind = found->second.second;
        return found->second.first;
    }

    static LMContentRating row(int32_t system, const char* label, uint32_t rank, bool visible = true,
                               bool isDefault = false) {
        LMContentRating r{};
        r.systemID = system;
        std::strncpy(r.label, label, sizeof r.label - 1);
        r.rank = rank;
        r.userVisible = visible ? 1 : 0;
        r.isDefault = isDefault ? 1 : 0;
        return r;
    }

    std::vector<LMContentRating> tv, movies;
};

// Channels whose vendor bags give them a default mode.
class FakeMerchantDefaults final : public GXParentalMerchantDefaultsInterface {
public:
    FakeMerchantDefaults() { setShared(this); }
    ~FakeMerchantDefaults() override { setShared(nullptr); }
    std::optional<int32_t> defaultParentalControlsAccessModeForMerchantIdentifier(const std::string& id) override {
        auto found = defaults.find(id);
        if (found == defaults.end()) return std::nullopt;
        return found->second;
    }
    std::map<std::string, int32_t> defaults;
};

// An asset of a type, rank and explicitness.
class RatedAsset final : public GXBaseMediaAsset {
public:
    RatedAsset(pf::Ref<GXMediaType> type, int32_t rank, bool isExplicit = false)
        : GXBaseMediaAsset(nullptr), _type(std::move(type)), _rank(rank), _explicit(isExplicit) {}
    pf::Ref<GXMediaType> mediaType() const override { return _type; }
    int32_t parentalControlRatingRank() const override { return _rank; }
    bool isExplicit() const override { return _explicit; }

private:
    ~RatedAsset() override = default;
    pf::Ref<GXMediaType> _type;
    int32_t _rank;
    bool _explicit;
};

// Ranks of a list of rating entries.
inline std::vector<int64_t> ranksOf(const pf::Value& entries) {
    std::vector<int64_t> ranks;
    for (size_t i = 0; i < entries.count(); ++i) ranks.push_back(entries[i][GXRatingEntryRankKey].intValue());
    return ranks;
}

// A manager of its own over the fixture tables.
inline pf::Ref<GXParentalControlManager> newManager() {
    auto manager = pf::make<GXParentalControlManager>(GXParentalControlManager::IndependentInstance{});
    manager->installRatingDatabase();
    return manager;
}

}  // namespace vtest
