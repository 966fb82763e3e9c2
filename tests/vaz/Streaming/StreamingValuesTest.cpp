#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"
#include "vaz/vurozu-core/src/Streaming/FromString.h"
#include "vaz/vurozu-core/src/Streaming/Loggers.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/MimeCodec.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace duzuraz::ase;

TEST(AseTimeStamp, ConvertsAndComparesOnTheCommonTimescale) {
    EXPECT_EQ(AseTimeStamp(1000, 1000), AseTimeStamp(90000, 90000));
    EXPECT_FALSE(AseTimeStamp(1000, 1000) == AseTimeStamp(90001, 90000));
    EXPECT_TRUE(AseTimeStamp(1000, 1000) < AseTimeStamp(90001, 90000));
    EXPECT_FALSE(AseTimeStamp(90001, 90000) < AseTimeStamp(1000, 1000));

    AseTimeStamp converted(AseTimeStamp(1001, 30000), 1000);
    EXPECT_EQ(converted.getTicks(), 33u);
    EXPECT_EQ(converted.getTimescale(), 1000u);
    EXPECT_EQ(AseTimeStamp(45, 90).getValueInMs(), 500u);
    EXPECT_FLOAT_EQ(AseTimeStamp(45, 90).getValueInSeconds(), 0.5f);

    // 3/2 s - 1/3 s = 7/6 s, on the common timescale 6.
    AseTimeStamp difference(3, 2);
    difference -= AseTimeStamp(1, 3);
    EXPECT_EQ(difference.getTicks(), 7u);
    EXPECT_EQ(difference.getTimescale(), 6u);
}

TEST(AseTimeStamp, InfinityEqualsOnlyItselfAndSurvivesSubtraction) {
    const AseTimeStamp infinite = AseTimeStamp::infinite();
    const AseTimeStamp finite(123456, 1000);
    EXPECT_EQ(infinite, AseTimeStamp(AseTimeStamp::kInfiniteTicks, 90000));
    EXPECT_FALSE(infinite == finite);
    EXPECT_FALSE(finite == infinite);
    EXPECT_TRUE(finite < infinite);
    EXPECT_FALSE(infinite < finite);
    EXPECT_FALSE(infinite < infinite);
    EXPECT_TRUE(AseTimeStamp(infinite, 1000).isInfinite());

    AseTimeStamp stays = infinite;
    stays -= finite;
    EXPECT_TRUE(stays.isInfinite());

    for (AseTimeStamp left : {finite, infinite}) {
        left -= infinite;
        EXPECT_EQ(left.getTicks(), 0u);
        EXPECT_EQ(left.getTimescale(), 1u);
    }
}

TEST(AseUrl, SplitsLowerCasesAndFindsThePort) {
    struct Case {
        const char* text;
        bool valid;
        const char* stored;
        const char* scheme;
        const char* host;
        const char* port;
        uint16_t portNumber;
        const char* withoutQuery;
    };
    const Case cases[] = {
        {"HTTP://HostA/Path?Q#F", true, "http://hosta/Path?Q#F", "http", "hosta", "", 80, "http://hosta/Path"},
        {"https://host/x", true, "https://host/x", "https", "host", "", 65535, "https://host/x"},
        {"http://host:8080/x", true, "http://host:8080/x", "http", "host", "8080", 8080, "http://host:8080/x"},
        {"http://host:99999/x", true, "http://host:99999/x", "http", "host", "99999", 65535, "http://host:99999/x"},
        {"http://host:/x", true, "http://host:/x", "http", "host", "", 65535, "http://host:/x"},
        {"http://user@host:81/p", true, "http://user@host:81/p", "http", "host", "81", 81, "http://user@host:81/p"},
        {"http://User@HOST", true, "http://User@host", "http", "host", "", 80, "http://User@host"},
        {"http://[::1]:8000/", true, "http://[::1]:8000/", "http", "[::1]", "8000", 8000, "http://[::1]:8000/"},
        {"http://[::1/", false, "", "", "", "", 65535, ""},
        {"mailto:Someone", true, "mailto:Someone", "mailto", "", "", 65535, "mailto:Someone"},
        {"/relative/path", true, "/relative/path", "", "", "", 65535, "/relative/path"},
        {"http://h/p#f?x", true, "http://h/p#f?x", "http", "h", "", 80, "http://h/p"},
        {"http://h?sig=a/b", true, "http://h?sig=a/b", "http", "h", "", 80, "http://h"},
    };
    for (const Case& c : cases) {
        AseUrl url(c.text);
        EXPECT_EQ(url.IsValid(), c.valid) << c.text;
        EXPECT_EQ(url.str(), c.stored) << c.text;
        EXPECT_EQ(url.GetScheme(), c.scheme) << c.text;
        EXPECT_EQ(url.GetHost(), c.host) << c.text;
        EXPECT_EQ(url.GetPort(), c.port) << c.text;
        EXPECT_EQ(url.GetPortNumber(), c.portNumber) << c.text;
        EXPECT_EQ(url.GetWithoutQuery(), c.withoutQuery) << c.text;
    }
}

TEST(AseUrl, OrdersWithoutFragmentsOrDefaultPorts) {
    auto equivalent = [](const char* a, const char* b) {
        AseUrl left(a), right(b);
        return !(left < right) && !(right < left);
    };
    EXPECT_TRUE(equivalent("http://h/x", "http://h:80/x"));
    EXPECT_TRUE(equivalent("http://h/x#a", "http://h/x#b"));
    EXPECT_FALSE(equivalent("http://h/x", "http://h:81/x"));
    EXPECT_FALSE(equivalent("http://h/x?1", "http://h/x?2"));
    EXPECT_TRUE(AseUrl("http://a/x") < AseUrl("http://b/x"));
    EXPECT_TRUE(AseUrl("http://h:80/x") < AseUrl("http://h:81/a"));
    EXPECT_TRUE(AseUrl("http://h/a") < AseUrl("http://h/b"));
    // Invalid URLs are unordered.
    EXPECT_TRUE(equivalent("http://[::1/", "http://a/"));

    uint16_t port = 0;
    EXPECT_TRUE(fromString(port, "80/", std::dec));
    EXPECT_EQ(port, 80);
    EXPECT_FALSE(fromString(port, "", std::dec));
    EXPECT_FALSE(fromString(port, "x1", std::dec));
}

TEST(MimeType, ParsesTypesAndParameters) {
    struct Case {
        const char* text;
        bool valid;
        MimeType::Type type;
        int mediaType;
        const char* subtype;
    };
    const Case cases[] = {
        {"video/mp4; codecs=\"avc1.4D401E,mp4a.40.2\"", true, MimeType::TYPE_VIDEO, 1, "mp4"},
        {"Video/mp4", false, MimeType::TYPE_NONE, -1, ""},
        {"foo/bar", false, MimeType::TYPE_NONE, -1, ""},
        {"videomp4", false, MimeType::TYPE_NONE, -1, ""},
        {"audio/mp4;codecs=", true, MimeType::TYPE_AUDIO, 0, "mp4"},
        {" text /vtt ; x=1", true, MimeType::TYPE_TEXT, 2, "vtt"},
        {"application/json", true, MimeType::TYPE_APPLICATION, 2, "json"},
        {"muxed/mpeg", true, MimeType::TYPE_MUXED, 3, "mpeg"},
        {"image/png", true, MimeType::TYPE_IMAGE, 1, "png"},
        {"video/mp4; foo", false, MimeType::TYPE_VIDEO, 1, "mp4"},
        {"video/mp4; foo; a=b", false, MimeType::TYPE_VIDEO, 1, "mp4"},
        {"video/mp4; a=\"open", false, MimeType::TYPE_VIDEO, 1, "mp4"},
    };
    for (const Case& c : cases) {
        MimeType mime;
        EXPECT_EQ(mime.parse(c.text), c.valid) << c.text;
        EXPECT_EQ(mime.isValid(), c.valid) << c.text;
        EXPECT_EQ(mime.getType(), c.type) << c.text;
        EXPECT_EQ(mime.getMediaType(), c.mediaType) << c.text;
        if (c.valid) {
            EXPECT_EQ(mime.getSubtype(), c.subtype) << c.text;
        }
    }

    MimeType mime;
    ASSERT_TRUE(mime.parse("text/plain; a=\"x\\\"y\"; b = 2 ;a=second; c=; d=\\\\; e=\"q;r\""));
    std::string value;
    const std::pair<const char*, const char*> expected[] = {
        {"a", "x\"y"}, {"b", "2"}, {"c", ""}, {"d", ""}, {"e", "q;r"},
    };
    for (const auto& [name, text] : expected) {
        ASSERT_TRUE(mime.getParameter(name, value)) << name;
        EXPECT_EQ(value, text) << name;
    }
    EXPECT_EQ(mime.getParameters().size(), 5u);
    EXPECT_FALSE(mime.getParameter("A", value));
}

TEST(MimeCodec, ReadsTheCodecListOfAType) {
    auto codecOf = [](const char* text) {
        MimeType mime;
        EXPECT_TRUE(mime.parse(text)) << text;
        return MimeCodec(mime);
    };

    MimeCodec both = codecOf("video/mp4; codecs=\"avc1.4D401E,mp4a.40.2\"");
    ASSERT_TRUE(both.isValid());
    EXPECT_EQ(both.getVideoTypes(), std::vector<MimeCodec::VideoType>{MimeCodec::VIDEO_AVC1});
    EXPECT_EQ(both.getAudioTypes(), std::vector<MimeCodec::AudioType>{MimeCodec::AUDIO_MP4A});
    const MimeCodec::AvcParameters& avc = both.getAvcParameters().at(0);
    EXPECT_EQ(avc.profile, 0x4D);
    EXPECT_EQ(avc.constraintFlags, 0x40);
    EXPECT_EQ(avc.level, 0x1E);
    EXPECT_EQ(both.getMpeg4AudioParameters().at(0).objectTypeIndication, 0x40);
    EXPECT_EQ(both.getMpeg4AudioParameters().at(0).audioObjectType, 2);

    MimeCodec empty = codecOf("audio/mp4;codecs=");
    EXPECT_TRUE(empty.isValid());
    EXPECT_TRUE(empty.getAudioTypes().empty() && empty.getVideoTypes().empty());
    EXPECT_TRUE(codecOf("audio/mp4").isValid());

    MimeCodec extended = codecOf("video/mp4; codecs*=utf-8'en'avc1.64001F");
    ASSERT_TRUE(extended.isValid());
    EXPECT_EQ(extended.getAvcParameters().at(0).profile, 0x64);
    EXPECT_EQ(extended.getAvcParameters().at(0).level, 0x1F);
    EXPECT_FALSE(codecOf("video/mp4; codecs*=utf-8avc1.64001F").isValid());

    struct Case {
        const char* list;
        bool valid;
        size_t audio;
        size_t video;
    };
    const Case cases[] = {
        {"mp4a.40", false, 1, 0},
        {"avc1", false, 0, 1},
        {"mp4a.67", true, 1, 0},
        {"hev1.1.6.L93", true, 0, 0},
        {"ec-3, mp4v.20.9, avc2.4D401E, svc1.4D401E, mvc1.4D401E, mvc2.4D401E", true, 1, 5},
        {"mp4a.40.2, ,avc1.zz", false, 1, 1},
        {"mp4v.20", false, 0, 1},
        {"avc1.4D401E.1", false, 0, 1},
    };
    for (const Case& c : cases) {
        MimeCodec codec;
        EXPECT_EQ(codec.parse(c.list, false), c.valid) << c.list;
        EXPECT_EQ(codec.isValid(), c.valid) << c.list;
        EXPECT_EQ(codec.getAudioTypes().size(), c.audio) << c.list;
        EXPECT_EQ(codec.getVideoTypes().size(), c.video) << c.list;
    }
    MimeCodec indicationOnly;
    ASSERT_TRUE(indicationOnly.parse("mp4a.67", false));
    EXPECT_EQ(indicationOnly.getMpeg4AudioParameters().at(0).objectTypeIndication, 0x67);
    MimeCodec video;
    ASSERT_TRUE(video.parse("ec-3,mp4v.20.9", false));
    EXPECT_EQ(video.getMpeg4VideoParameters().at(0).profileLevelIndication, 9);
}

TEST(ManifestRecords, TheTreeGoesWithItsLastReference) {
    auto manifest = std::make_shared<Manifest>();
    auto track = std::make_shared<ManifestTrack>(manifest);
    manifest->getTracks().push_back(track);
    auto stream = std::make_shared<ManifestStream>(track);
    track->getStreams().push_back(stream);
    std::shared_ptr<const ManifestUrl> url;
    EXPECT_EQ(ManifestUrl::construct(stream, AseUrl("http://cdn.example/a"), "17", url), 0);
    stream->getUrls().push_back(url);

    EXPECT_EQ(url->getStream(), stream);
    EXPECT_EQ(url->getCdnId(), "17");
    EXPECT_EQ(url->getUrl().GetPortNumber(), 80);
    EXPECT_EQ(stream->getTrack(), track);
    EXPECT_EQ(track->getManifest(), manifest);
    EXPECT_EQ(stream->getPixelAspectX(), 1);
    EXPECT_EQ(stream->getWidth(), 0);

    std::weak_ptr<ManifestTrack> weakTrack = track;
    std::weak_ptr<ManifestStream> weakStream = stream;
    std::weak_ptr<const ManifestUrl> weakUrl = url;
    track.reset();
    stream.reset();
    url.reset();
    EXPECT_FALSE(weakUrl.expired());
    manifest.reset();
    EXPECT_TRUE(weakTrack.expired());
    EXPECT_TRUE(weakStream.expired());
    EXPECT_TRUE(weakUrl.expired());
}

TEST(ManifestRecords, StreamsSortStablyByBitrate) {
    auto track = std::make_shared<ManifestTrack>(nullptr);
    // Many ties, so that an unstable sort would show.
    for (int i = 0; i < 60; ++i) {
        auto stream = std::make_shared<ManifestStream>(track);
        stream->setNominalBitrate(i % 3 == 0 ? 3000 : (i % 3 == 1 ? 1000 : -5));
        stream->setStreamKey(std::to_string(i));
        track->getStreams().push_back(stream);
    }
    track->sortStreams(ManifestStream::NominalBitrateCompare());
    std::vector<std::string> keys;
    for (const auto& stream : track->getStreams()) keys.push_back(stream->getStreamKey());
    std::vector<std::string> expected;
    for (int residue : {2, 1, 0})
        for (int i = residue; i < 60; i += 3) expected.push_back(std::to_string(i));
    EXPECT_EQ(keys, expected);
}

TEST(ManifestRecords, SetMimeTypeKeepsACodecSetBefore) {
    MimeType mime;
    ASSERT_TRUE(mime.parse("video/mp4; codecs=\"avc1.64001F\""));

    ManifestStream fromType(nullptr);
    fromType.setMimeType(mime);
    EXPECT_EQ(fromType.getMimeType().getSubtype(), "mp4");
    EXPECT_EQ(fromType.getCodec().getAvcParameters().at(0).profile, 0x64);

    ManifestStream fromProfile(nullptr);
    MimeCodec codec;
    ASSERT_TRUE(codec.parse("avc1.4D021E", false));
    fromProfile.setCodec(codec);
    fromProfile.setMimeType(mime);
    EXPECT_TRUE(fromProfile.getMimeType().isValid());
    EXPECT_EQ(fromProfile.getCodec().getAvcParameters().at(0).profile, 0x4D);
}

// The engine's loggers are switched on by name: the HTTP-attempt logger is there from start-up,
// once, and its entry turns its own switch.
TEST(LogSwitches, TheHttpAttemptLoggerIsRegisteredOnceFromTheStart) {
    size_t found = 0;
    for (const LoggerSwitch& entry : getLoggers()) {
        if (std::strcmp(entry.first, "HttpAttempt") != 0) continue;
        ++found;
        ASSERT_EQ(entry.second, &httpAttemptLoggingEnabled());
        EXPECT_FALSE(*entry.second);
        *entry.second = true;
        EXPECT_TRUE(httpAttemptLoggingEnabled());
        *entry.second = false;
    }
    EXPECT_EQ(found, 1u);
}
