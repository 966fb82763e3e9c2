// The audio settings a user changes, from the settings facade to what reaches the audio
// output while a clip plays through the box's own engine: the output quality's sample depth
// and music levelled by its tracks' gain.
#include "media/player/GXAudioDeviceManager.h"
#include "platform/foundation/URL.h"
#include "platform/media/AudioSession.h"
#include "platform/media/GstMediaPipeline.h"
#include "platform/media/LoudnessMediaKind.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// The audio output as a null sink at playback speed that notes the sample format it was given
// and the loudest sample of each buffer.
class RecordingOutput {
public:
    RecordingOutput() {
        (void)pf::MediaRuntime::shared();  // GStreamer set up
        _sink = gst_element_factory_make("fakesink", nullptr);
        gst_object_ref_sink(_sink);
        g_object_set(_sink, "signal-handoffs", TRUE, "sync", TRUE, nullptr);
        g_signal_connect(_sink, "handoff", G_CALLBACK(&RecordingOutput::handoff), this);
    }
    ~RecordingOutput() {
        g_signal_handlers_disconnect_by_data(_sink, this);
        gst_object_unref(_sink);
    }
    GstElement* sink() const { return _sink; }

    // Clears what was heard, so that a wait looks only at buffers that come after.
    void forget() {
        std::lock_guard lock(_mutex);
        _buffers = 0;
        _format.clear();
        _peak = 0;
    }
    // Runs the main loop until `buffers` more buffers of `format` came (any format for "").
    bool waitFor(int buffers, const std::string& format = "") {
        return vtest::runMainLoopUntil([&] {
            std::lock_guard lock(_mutex);
            return _buffers >= buffers && (format.empty() || _format == format);
        }, 30);
    }
    std::string format() {
        std::lock_guard lock(_mutex);
        return _format;
    }
    // The loudest sample of the latest buffer, 1 for full scale.
    double peak() {
        std::lock_guard lock(_mutex);
        return _peak;
    }

private:
    static void handoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
        auto* self = static_cast<RecordingOutput*>(data);
        std::string format;
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            if (const char* f = gst_structure_get_string(gst_caps_get_structure(caps, 0), "format")) format = f;
            gst_caps_unref(caps);
        }
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        double peak = 0;
        if (format == "S16LE") {
            for (size_t i = 0; i + 2 <= map.size; i += 2) {
                int16_t sample;
                std::memcpy(&sample, map.data + i, 2);
                peak = std::max(peak, std::abs(double(sample)) / 32768.0);
            }
        } else if (format == "F32LE") {
            for (size_t i = 0; i + 4 <= map.size; i += 4) {
                float sample;
                std::memcpy(&sample, map.data + i, 4);
                peak = std::max(peak, std::abs(double(sample)));
            }
        }
        gst_buffer_unmap(buffer, &map);
        std::lock_guard lock(self->_mutex);
        // The decoder's first buffers hold its start-up silence.
        if (peak == 0) return;
        ++self->_buffers;
        self->_format = format;
        self->_peak = peak;
    }

    GstElement* _sink;
    std::mutex _mutex;
    int _buffers = 0;
    std::string _format;
    double _peak = 0;
};

class PlaybackAudioSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        _previousFacade = KRXSettingsFacadeInterface::shared();
        makeFacade();
        manager = GXAudioDeviceManager::sharedInstance();
        // The facade reaches the device manager through its slot, which another test may have
        // filled with a double of its own since the manager was first made.
        _previousManager = GXAudioDeviceManagerInterface::shared();
        GXAudioDeviceManagerInterface::setShared(manager.get());
        pf::MediaPipeline::setFactory([this](PFPlayerItem* item, pf::MediaPipelineClient* client) {
            auto pipeline = pf::make<pf::GstMediaPipeline>(item, client);
            pipeline->setAudioSink(output.sink());
            return pf::Ref<pf::MediaPipeline>(pipeline);
        });
    }
    void TearDown() override {
        if (player) player->pause();
        player = nullptr;
        pf::MediaPipeline::setFactory({});
        KRXSettingsFacadeInterface::setShared(_previousFacade);
        GXAudioDeviceManagerInterface::setShared(_previousManager);
        auto session = pf::AudioSession::sharedInstance();
        session->setHighQualityOutputEnabled(true);
        session->setSoundCheckEnabled(false);
    }
    // A facade over the box root, as the program makes it, read by the device manager.
    void makeFacade() {
        facade = nullptr;
        facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
        KRXSettingsFacadeInterface::setShared(facade.get());
    }
    // The process going away: the session forgets what it was told.
    void restart() {
        auto session = pf::AudioSession::sharedInstance();
        session->setHighQualityOutputEnabled(true);
        session->setSoundCheckEnabled(false);
        makeFacade();
        manager->initializeAudio();
    }
    pf::Ref<PFPlayerItem> play(const std::string& path, const std::string& kind = "") {
        auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path)));
        if (!kind.empty()) item->setLoudnessInfoMediaKind(kind);
        output.forget();
        player = PFQueuePlayer::queuePlayerWithItems({item});
        player->play();
        return item;
    }
    void stop() {
        if (player) player->pause();
        player = nullptr;
    }

    vtest::TestRoot root;
    RecordingOutput output;
    pf::Ref<KRXSettingsFacade> facade;
    pf::Ref<GXAudioDeviceManager> manager;
    pf::Ref<PFQueuePlayer> player;

private:
    KRXSettingsFacadeInterface* _previousFacade = nullptr;
    GXAudioDeviceManagerInterface* _previousManager = nullptr;
};

constexpr double kSineLevel = 0.125;  // the amplitude of ffmpeg's sine source

}  // namespace

TEST_F(PlaybackAudioSettingsTest, SixteenBitQualityGivesTheOutputSixteenBitSamplesWhilePlayingAndAfterARestart) {
    // AAC decodes to floating point, which the output takes as it is when it is free to.
    const std::string clip = vtest::TestMedia::m4a(root.path(), "song.m4a", 30, "Song");
    ASSERT_FALSE(clip.empty());

    facade->setAudioOutputQuality(1);
    play(clip);
    ASSERT_TRUE(output.waitFor(3)) << "nothing reached the output";
    EXPECT_EQ(output.format(), "S16LE");

    // Back to automatic while the clip plays: the output gets the decoder's own samples.
    facade->setAudioOutputQuality(0);
    output.forget();
    EXPECT_TRUE(output.waitFor(3, "F32LE")) << "still " << output.format();
    facade->setAudioOutputQuality(1);
    output.forget();
    EXPECT_TRUE(output.waitFor(3, "S16LE")) << "still " << output.format();
    stop();

    // The choice is kept: the next start of the box plays in 16 bits from the first sample.
    restart();
    play(clip);
    ASSERT_TRUE(output.waitFor(3));
    EXPECT_EQ(output.format(), "S16LE");
}

TEST_F(PlaybackAudioSettingsTest, SoundCheckPlaysMusicAtItsTrackGainAndOffAsRecorded) {
    const std::string clip = vtest::TestMedia::mp3WithTrackGain(root.path(), "quiet.mp3", 30, -12);
    ASSERT_FALSE(clip.empty());
    const double levelled = kSineLevel * std::pow(10.0, -12.0 / 20);

    play(clip, kMediaKind_MusicValue);
    ASSERT_TRUE(output.waitFor(3)) << "nothing reached the output";
    EXPECT_NEAR(output.peak(), kSineLevel, kSineLevel * 0.1) << "off, music plays as recorded";

    // Turned on while the song plays, the song drops to its gain; off again, it comes back.
    facade->setMusicUseSoundCheck(true);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return std::abs(output.peak() - levelled) < levelled * 0.1; }, 30))
        << output.peak();
    facade->setMusicUseSoundCheck(false);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return std::abs(output.peak() - kSineLevel) < kSineLevel * 0.1; }, 30))
        << output.peak();
    facade->setMusicUseSoundCheck(true);
    stop();

    // Kept across a restart; a normalisation given with the item (a library's sound-check
    // value) is the one used, and a film's sound is never levelled.
    restart();
    struct Case {
        const char* what;
        std::string kind;
        std::optional<float> given;
        double expected;
    };
    const Case cases[] = {
        {"music after a restart", kMediaKind_MusicValue, std::nullopt, levelled},
        {"music with a sound-check value", kMediaKind_MusicValue, -6.0f, kSineLevel * std::pow(10.0, -6.0 / 20)},
        {"a film", kMediaKind_MovieValue, std::nullopt, kSineLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = play(clip, c.kind);
        if (c.given) item->setSoundCheckVolumeNormalization(*c.given);
        ASSERT_TRUE(output.waitFor(3));
        output.forget();
        ASSERT_TRUE(output.waitFor(3));
        EXPECT_NEAR(output.peak(), c.expected, c.expected * 0.1);
        stop();
    }
}
