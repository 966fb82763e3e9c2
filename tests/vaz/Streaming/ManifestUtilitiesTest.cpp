#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/Streaming/MimeCodec.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace duzuraz;
using duzuraz::mediacontrol::IMediaControl;
using duzuraz::util::ManifestUtilities;

TEST(ManifestUtilities, StreamKeysPackProfileAndDownloadable) {
    EXPECT_EQ(ManifestUtilities::encodeStreamKey("81234567_1", VIDEO_AVC_MAIN_30_DASH), "11 81234567_1");

    struct Case {
        const char* key;
        bool parses;
        const char* id;
        int profile;
    };
    const Case cases[] = {
        {"11 81234567_1", true, "81234567_1", 11},
        {"11  81234567_1", true, "81234567_1", 11},
        {"-1 x", true, "x", -1},
        {"x 81234567_1", true, "81234567_1", 0},
        {"11", false, "unchanged", 99},
        {"11 81234567_1 extra", false, "unchanged", 99},
        {"", false, "unchanged", 99},
    };
    for (const Case& c : cases) {
        std::string id = "unchanged";
        ContentProfile profile = static_cast<ContentProfile>(99);
        EXPECT_EQ(ManifestUtilities::parseStreamKey(id, profile, c.key), c.parses) << c.key;
        EXPECT_EQ(id, c.id) << c.key;
        EXPECT_EQ(profile, c.profile) << c.key;
    }
}

TEST(ManifestUtilities, LanguagesPackFourFields) {
    const std::string english = ManifestUtilities::encodeLanguage("en", "en", "eng", "English");
    EXPECT_EQ(english, "en| en| eng| English|");

    struct Case {
        std::string encoded;
        bool parses;
        const char* bcp47;
        const char* iso1;
        const char* iso2;
        const char* name;
    };
    const Case cases[] = {
        {english, true, "en", "en", "eng", "English"},
        {ManifestUtilities::encodeLanguage("", "en", "eng", "English"), false, "old", "old", "old", "old"},
        {ManifestUtilities::encodeLanguage("fr", "fr", "fre", ""), true, "fr", "fr", "fre", "old"},
        {ManifestUtilities::encodeLanguage("x", "", "", "A|B"), true, "x", "old", "old", "A"},
    };
    for (const Case& c : cases) {
        std::string bcp47 = "old", iso1 = "old", iso2 = "old", name = "old";
        EXPECT_EQ(ManifestUtilities::parseLanguage(bcp47, iso1, iso2, name, c.encoded), c.parses) << c.encoded;
        EXPECT_EQ(bcp47, c.bcp47) << c.encoded;
        EXPECT_EQ(iso1, c.iso1) << c.encoded;
        EXPECT_EQ(iso2, c.iso2) << c.encoded;
        EXPECT_EQ(name, c.name) << c.encoded;
    }
}

TEST(ManifestUtilities, FailureMessagesCarryTheirCode) {
    EXPECT_EQ(ManifestUtilities::encodePlaybackFailureMsg(-268369911, "decoder stall"), "-268369911:decoder stall");
    struct Case {
        const char* text;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"-268369911:decoder stall", -268369911, "decoder stall"},
        {"decoder stall", static_cast<int>(0xF0010009u), "decoder stall"},
        {"12:a:b", 12, "a:b"},
        {"x:y", 0, "y"},
    };
    for (const Case& c : cases) {
        int code = 7;
        std::string message;
        ManifestUtilities::parsePlaybackFailureMsg(code, message, c.text);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(ManifestUtilities, ErrorCodesFollowTheirTables) {
    const std::pair<int, uint32_t> fromEngine[] = {
        {0, 1},           {-1, 0xF0000001}, {-17, 0xF0000001}, {-2, 0xF0000002},  {-54, 0xF0000004},
        {-12, 0xF0000029}, {-103, 0xF000000E}, {-104, 0xF000002D}, {-53, 0xF000002F}, {-59, 0xF0000031},
        {-61, 0xF000002E}, {-64, 0xF000002E}, {-66, 0xF000002E}, {-67, 0xF0000001}, {-101, 0xF001000D},
        {-102, 0xF001000C}, {5, 0xF0000001},
    };
    for (const auto& [engine, client] : fromEngine)
        EXPECT_EQ(static_cast<uint32_t>(ManifestUtilities::convertASError(engine)), client) << engine;

    const std::pair<uint32_t, int> toEngine[] = {
        {1, 0},           {0xF0000022, -17}, {0xF0000001, -1},  {0xF000002D, -100}, {0xF000002E, -61},
        {0xF0000029, -12}, {0xF001000C, -102}, {0xF001000D, -101}, {0xF0010009, -1},
    };
    for (const auto& [client, engine] : toEngine)
        EXPECT_EQ(ManifestUtilities::convertDZErr(static_cast<DZErrors>(client)), engine) << std::hex << client;
}

TEST(ManifestUtilities, AudioTrackTypesMapToTrackKinds) {
    using Kind = ase::ManifestTrack::Kind;
    const std::pair<int, int> typeToKind[] = {{0, 1}, {1, 4}, {2, 5}, {7, 0}, {-1, 0}};
    for (const auto& [type, kind] : typeToKind)
        EXPECT_EQ(ManifestUtilities::convertAudioTrackType(static_cast<IMediaControl::AudioTrackType>(type)), kind)
            << type;
    const std::pair<int, int> kindToType[] = {{1, 0}, {4, 1}, {5, 2}, {2, -1}, {3, -1}, {0, -1}, {9, -1}};
    for (const auto& [kind, type] : kindToType)
        EXPECT_EQ(ManifestUtilities::convertAudioTrackType(static_cast<Kind>(kind)), type) << kind;
}

TEST(ManifestUtilities, CdnNamesAreSharedBetweenThreads) {
    ManifestUtilities::resetCdnNames();
    EXPECT_EQ(ManifestUtilities::getCdnName(7), "");
    ManifestUtilities::setCdnName(7, "first");
    EXPECT_EQ(ManifestUtilities::getCdnName(7), "first");
    ManifestUtilities::setCdnName(7, "second");
    EXPECT_EQ(ManifestUtilities::getCdnName(7), "second");

    // Writers and readers at once: every name read is whole.
    ManifestUtilities::resetCdnNames();
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const std::string name(64, static_cast<char>('a' + t));
            for (int i = 0; i < 500; ++i) {
                ManifestUtilities::setCdnName(i % 8, name);
                std::string read = ManifestUtilities::getCdnName((i + 3) % 8);
                if (!read.empty()) {
                    EXPECT_EQ(read, std::string(64, read.front()));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ManifestUtilities::resetCdnNames();
    EXPECT_EQ(ManifestUtilities::getCdnName(0), "");
}

TEST(ContentProfile, NamesTypesAndCodecsOfTheTable) {
    EXPECT_EQ(util::profileToString(AUDIO_HEAAC_2_DASH), "heaac-2-dash");
    EXPECT_EQ(util::stringToProfile("heaac-2-dash"), 24585);
    EXPECT_EQ(util::stringToProfile("HEAAC-2-DASH"), CONTENT_PROFILE_NONE);
    EXPECT_EQ(util::stringToProfile("profile-11"), 11);
    EXPECT_EQ(util::profileToString(static_cast<ContentProfile>(11)), "profile-11");
    EXPECT_EQ(util::profileToString(static_cast<ContentProfile>(49156)), "webvtt-lssdh-velorn8");
    EXPECT_EQ(util::profileToMimeType(static_cast<ContentProfile>(0)), "");
    EXPECT_EQ(util::profileToMimeCodec(static_cast<ContentProfile>(23)), "");
    EXPECT_EQ(util::profileToString(CONTENT_PROFILE_NONE), "");

    ase::MimeType mime;
    ASSERT_TRUE(mime.parse(util::profileToMimeType(VIDEO_AVC_MAIN_30_DASH)));
    EXPECT_EQ(mime.getType(), ase::MimeType::TYPE_VIDEO);
    EXPECT_EQ(mime.getSubtype(), "x-zide-mp4");
    ase::MimeCodec codec;
    ASSERT_TRUE(codec.parse(util::profileToMimeCodec(VIDEO_AVC_MAIN_30_DASH), false));
    EXPECT_EQ(codec.getAvcParameters().at(0).profile, 0x4D);
    EXPECT_EQ(codec.getAvcParameters().at(0).constraintFlags, 0x02);
    EXPECT_EQ(codec.getAvcParameters().at(0).level, 0x1E);

    // Every row names back to itself, and its type and codec string read, but "mp4v.20", which
    // lacks the profile-level value indication 0x20 calls for: those streams carry an invalid codec.
    int rows = 0;
    for (int value = -2; value <= 0xD000; ++value) {
        auto profile = static_cast<ContentProfile>(value);
        std::string name = util::profileToString(profile);
        if (name.empty()) continue;
        ++rows;
        EXPECT_EQ(util::stringToProfile(name), profile) << name;
        ase::MimeType type;
        EXPECT_TRUE(type.parse(util::profileToMimeType(profile))) << name;
        ase::MimeCodec rowCodec;
        bool mpeg4Visual = profile == VIDEO_MP4V_4 || profile == VIDEO_MP4V_5;
        EXPECT_EQ(rowCodec.parse(util::profileToMimeCodec(profile), false), !mpeg4Visual) << name;
    }
    EXPECT_EQ(rows, 22 + 15 + 4);
}
