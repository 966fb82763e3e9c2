#include "Duzuraz/DuzurazPlaylistSettings.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using duzuraz::PlaylistBuilder;

// Installs the settings of one test and puts the built-in ones back afterwards.
struct BuilderSettings {
    explicit BuilderSettings(PlaylistBuilder::Settings settings) {
        PlaylistBuilder::sharedInstance().setSettingsSource([settings] { return settings; });
    }
    ~BuilderSettings() { PlaylistBuilder::sharedInstance().setSettingsSource(nullptr); }
};

TEST(PlaylistBuilder, PeakBandwidths) {
    struct Case {
        float n, p;
        int32_t kbps, peak;
    } cases[] = {
        {1.5f, 1.1f, 3000, 4950000}, {1.5f, 1.0f, 1750, 2625000}, {1.0f, 1.0f, 3000, 3000000},
        {1.0f, 1.0f, 0, 0},          {1.5f, 1.0f, 96, 144000},
        // Single precision all the way: the playback side maps reported peaks back with the same
        // figures, so a large bitrate keeps float's rounding.
        {1.0f, 1.0f, 2147483, 2147483008},
    };
    for (const auto& c : cases) {
        BuilderSettings settings({c.n, c.p, 0.3f, 1750});
        EXPECT_EQ(PlaylistBuilder::sharedInstance().modifiedPeakBandwidth(c.kbps), c.peak)
            << c.kbps << " kbps at " << c.n << " and " << c.p;
    }
    // Until a configuration is applied the built-in multipliers stand.
    EXPECT_EQ(PlaylistBuilder::sharedInstance().modifiedPeakBandwidth(3000), 4500000);
}

// A facade with the configuration's figures, in the forms a configuration may hold them.
struct ConfiguredFacade {
    std::optional<double> movieNorminalToPeakBandwidthMultiplier() const { return n; }
    pf::Value moviePeakBandwidthMultiplier() const { return p; }
    std::optional<std::string> movieIFrameBandwidthMultiplier() const { return i; }
    std::optional<int64_t> initialBitrateCapKbps() const { return cap; }
    std::optional<std::string> masterM3u8Prefix() const { return prefix; }
    std::optional<double> n;
    pf::Value p;
    std::optional<std::string> i;
    std::optional<int64_t> cap;
    std::optional<std::string> prefix;
};
struct FacadeWithoutFigures {};

TEST(PlaylistSettings, AppliedFiguresElseTheBuiltInOnes) {
    auto figures = [](const PlaylistBuilder::Settings& s) {
        return std::to_string(s.norminalToPeakBandwidthMultiplier) + " " + std::to_string(s.peakBandwidthMultiplier) +
               " " + std::to_string(s.iFrameBandwidthMultiplier) + " " + std::to_string(s.initialBitrateCapKbps) + " " +
               s.masterM3u8Prefix;
    };
    const std::string builtIn = "1.500000 1.000000 0.300000 1750 index";
    EXPECT_EQ(figures(DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(FacadeWithoutFigures{}))), builtIn);
    EXPECT_EQ(figures(DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(ConfiguredFacade{}))), builtIn);
    // The real facade before any configuration is applied.
    EXPECT_EQ(figures(DuzurazPlaylistSettings()), builtIn);

    ConfiguredFacade facade{1.5, pf::Value(1.1), "0.1", 3000, "master"};
    EXPECT_EQ(figures(DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(facade))),
              "1.500000 1.100000 0.100000 3000 master");
    facade.i = "not a number";
    facade.p = pf::Value("1.25");
    EXPECT_EQ(figures(DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(facade))),
              "1.500000 1.250000 0.300000 3000 master");

    // Read afresh on every use: a reconfiguration reaches the next playlist.
    facade.p = pf::Value(1.1);
    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    builder.setSettingsSource(
        [&facade] { return DuzurazPlaylistSettingsFrom(DuzurazAppliedPlaylistFiguresOf(facade)); });
    EXPECT_EQ(builder.modifiedPeakBandwidth(3000), 4950000);
    facade.p = pf::Value();
    EXPECT_EQ(builder.modifiedPeakBandwidth(3000), 4500000);
    facade.n = 1.0;
    EXPECT_EQ(builder.modifiedPeakBandwidth(3000), 3000000);
    builder.setSettingsSource(nullptr);
}

TEST(PlaylistBuilder, CodecsOfTheOfferedProfiles) {
    struct Case {
        int32_t profile;
        const char* codec;
    } cases[] = {
        {10, "avc1.42001e"}, {11, "avc1.4d001e"}, {12, "avc1.4d001f"}, {13, "avc1.4d0028"},
        {24580, "ac-3"},     {24581, "ac-3"},     {24584, "ac-3"},     {24588, "ac-3"},
        {24590, "ac-3"},     {24591, "ac-3"},     {24582, "mp4a.40.5"}, {24585, "mp4a.40.5"},
        {24586, "mp4a.40.5"}, {24587, "mp4a.40.5"}, {24589, "mp4a.40.5"}, {9, nullptr},
        {14, nullptr},       {24579, nullptr},    {24592, nullptr},    {-1, nullptr},
    };
    for (const auto& c : cases) {
        auto codec = PlaylistBuilder::codecsForProfile(c.profile);
        if (c.codec)
            EXPECT_EQ(codec, std::string(c.codec)) << c.profile;
        else
            EXPECT_FALSE(codec) << c.profile;
    }
}

TEST(PlaylistBuilder, VariantOrderFollowsBandwidthAndCap) {
    struct Case {
        const char* name;
        std::vector<int> kbps;  // manifest order
        uint32_t fastestKbps, audioBps;
        int32_t cap;
        std::vector<int> order;
    } cases[] = {
        {"cap picks the start", {1750, 3000}, 3000, 96000, 1750, {1750, 3000}},
        {"highest fitting first", {500, 1000, 1750, 3000, 5800}, 10000, 96000, 4000, {3000, 1750, 1000, 500, 5800}},
        {"bandwidth limits", {500, 1000, 1750, 3000}, 2000, 96000, 4000, {1000, 500, 1750, 3000}},
        // 1000 kbps needs 1 500 000 + the audio: 1 596 000 does not fit 1 595 kbps.
        {"audio counts", {500, 1000}, 1595, 96000, 4000, {500, 1000}},
        {"audio counts, just fits", {500, 1000}, 1596, 96000, 4000, {1000, 500}},
        {"nothing fits: first stays first", {3000, 1750, 500}, 100, 96000, 1750, {3000, 1750, 500}},
        {"falling order", {3000, 1750, 500}, 10000, 96000, 4000, {3000, 1750, 500}},
        {"equal bitrates keep order", {1000, 1000}, 10000, 96000, 4000, {1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderSettings settings({1.5f, 1.0f, 0.3f, c.cap});
        auto manifest = std::make_shared<duzuraz::ase::Manifest>();
        auto track = std::make_shared<duzuraz::ase::ManifestTrack>(manifest);
        std::vector<PlaylistBuilder::StreamPtr> streams;
        for (int kbps : c.kbps) {
            streams.push_back(std::make_shared<duzuraz::ase::ManifestStream>(track));
            streams.back()->setNominalBitrate(kbps);
        }
        std::deque<PlaylistBuilder::StreamPtr> reordered;
        size_t recorded = 0;
        PlaylistBuilder::sharedInstance().orderVideoVariants(streams, reordered, c.fastestKbps, c.audioBps,
                                                             [&](const auto&) { ++recorded; });
        std::vector<int> order;
        for (const auto& stream : reordered) order.push_back(stream->getNominalBitrate());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(recorded, streams.size());
    }
}

TEST(PlaylistBuilder, ResetStartsTheTitleOver) {
    auto& builder = PlaylistBuilder::sharedInstance();
    builder.abortContentHeaderDownloading();
    builder.setTotalPlaylistTime(120.0);
    ASSERT_TRUE(builder.aborted());
    builder.reset();
    EXPECT_FALSE(builder.aborted());
    EXPECT_EQ(builder.defaultVideoKbps(), 0);
    EXPECT_FALSE(builder.totalPlaylistTimeNumber());
    EXPECT_TRUE(std::regex_match(builder.dateTimeTag(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000(Z|[+-]\d\d:\d\d))")))
        << builder.dateTimeTag();

    // The shortest duration reported since the reset stands; a stored 0 gives way.
    struct Step {
        double reported, kept;
    } steps[] = {{0.0, 0.0}, {120.5, 120.5}, {130.0, 120.5}, {119.25, 119.25}, {119.9, 119.25}};
    for (const auto& step : steps) {
        builder.setTotalPlaylistTime(step.reported);
        EXPECT_EQ(builder.totalPlaylistTimeNumber(), step.kept) << step.reported;
    }
    builder.setTotalPlaylistTimeNumber(0.5);
    builder.setTotalPlaylistTime(30.0);
    EXPECT_EQ(builder.totalPlaylistTimeNumber(), 30.0);
}

TEST(PlaylistBuilder, DateTimeTagsCarryTheZone) {
    const char* saved = std::getenv("TZ");
    std::string previous = saved ? saved : "";
    struct Case {
        const char* zone;
        const char* tag;
    } cases[] = {
        {"UTC0", "2026-03-01T12:30:05.000Z"},
        {"CET-1", "2026-03-01T13:30:05.000+01:00"},
        {"NST+3:30", "2026-03-01T09:00:05.000-03:30"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(PlaylistBuilder::formatDateTimeTag(1772368205), c.tag) << c.zone;
    }
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
