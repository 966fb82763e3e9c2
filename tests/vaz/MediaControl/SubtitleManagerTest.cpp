#include "vaz/vurozu-core/src/MediaControl/SubtitleManager.h"

#include "vaz/vurozu-core/src/Base/Ticks.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "tests/vaz/support/RecordingPersistor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace duzuraz;
using duzuraz::mediacontrol::IMediaControl;
using duzuraz::mediacontrol::SubtitleManager;

namespace {

using vaztest::RecordingPersistor;

// The manager never calls its listener back yet.
struct QuietListener : SubtitleManager::SubtitleListener {
    void showSubtitle(const xml::DfxpParser::Subtitle&) override {}
    void removeSubtitle(const xml::DfxpParser::Subtitle&) override {}
    void subtitlesDidStartLoad() override {}
    void subtitlesDidFinishLoad(void*) override {}
    void subtitlesDidFailWithError(int, DZErrors) override {}
};

class SubtitleManagerTest : public testing::Test {
protected:
    void SetUp() override {
        zado::ZadoRegistry::setPlaydataPersistor(persistor_);
        manager_.setPlaydataPersistor(zado::ZadoRegistry::getPlaydataPersistor());
    }
    void TearDown() override { zado::ZadoRegistry::setPlaydataPersistor(nullptr); }

    std::shared_ptr<RecordingPersistor> persistor_ = std::make_shared<RecordingPersistor>();
    QuietListener listener_;
    SubtitleManager manager_{&listener_};
};

}  // namespace

TEST_F(SubtitleManagerTest, HandsSubtitlePlayTimeToThePersistor) {
    EXPECT_TRUE(manager_.Open(3, true, "sub-77"));
    EXPECT_TRUE(manager_.updatePTS(5000, 2000));
    ASSERT_EQ(persistor_->updates.size(), 1u);
    const RecordingPersistor::Update& update = persistor_->updates[0];
    EXPECT_EQ(update.type, IMediaControl::TIMED_TEXT);
    EXPECT_EQ(update.type, 2);
    EXPECT_EQ(update.id, "sub-77");
    EXPECT_EQ(update.duration, Ticks(true, 3000, Ticks::kUnitMilliseconds));
    EXPECT_EQ(update.position, Ticks(true, 5000, Ticks::kUnitMilliseconds));
    EXPECT_EQ(update.position.unit, 1u);
    EXPECT_EQ(manager_.lastPts(), 5000u);

    // Equal times report nothing and keep the last time.
    EXPECT_TRUE(manager_.updatePTS(6000, 6000));
    EXPECT_EQ(persistor_->updates.size(), 1u);
    EXPECT_EQ(manager_.lastPts(), 5000u);

    // After Close nothing, until the next Open.
    EXPECT_TRUE(manager_.Close());
    EXPECT_EQ(manager_.lastPts(), 0u);
    EXPECT_TRUE(manager_.updatePTS(7000, 2000));
    EXPECT_EQ(persistor_->updates.size(), 1u);
    EXPECT_TRUE(manager_.Open(0, false, "sub-78"));
    EXPECT_TRUE(manager_.updatePTS(7000, 2000));
    ASSERT_EQ(persistor_->updates.size(), 2u);
    EXPECT_EQ(persistor_->updates[1].id, "sub-78");
    EXPECT_EQ(persistor_->updates[1].duration.toMilliseconds(), 5000u);
}

TEST_F(SubtitleManagerTest, NothingIsHandedWithoutATrackAnIdOrAPersistor) {
    EXPECT_TRUE(manager_.Open(-1, true, "ignored"));
    EXPECT_EQ(manager_.trackIndex(), -1);
    EXPECT_EQ(manager_.streamId(), "");
    EXPECT_TRUE(manager_.updatePTS(5000, 2000));

    EXPECT_TRUE(manager_.Open(2, true, ""));
    EXPECT_TRUE(manager_.updatePTS(5000, 2000));

    EXPECT_TRUE(manager_.Open(2, true, "sub-1"));
    manager_.setPlaydataPersistor(nullptr);
    EXPECT_TRUE(manager_.updatePTS(5000, 2000));
    EXPECT_TRUE(persistor_->updates.empty());

    // The hooks for URL ranking change nothing.
    manager_.clearUrls();
    EXPECT_EQ(manager_.trackIndex(), 2);
    EXPECT_TRUE(manager_.openFlag());
    EXPECT_EQ(manager_.streamId(), "sub-1");
    EXPECT_EQ(manager_.listener(), &listener_);
}

TEST(Ticks, ConvertToMillisecondsInSixtyFourBits) {
    struct Case {
        uint64_t value;
        uint32_t unit;
        uint64_t ms;
    };
    const Case cases[] = {
        {500, 0, 1000},  {1234, 1, 1234}, {90000, 2, 1000},      {10000000, 3, 1000},
        {7, 4, 0},       {uint64_t(1) << 40, 1, uint64_t(1) << 40}, {45, 2, 0},
        {uint64_t(90000) * 4294968, 2, 4294968000},
    };
    for (const Case& c : cases) EXPECT_EQ(Ticks(true, c.value, c.unit).toMilliseconds(), c.ms) << c.value << "/" << c.unit;
}
