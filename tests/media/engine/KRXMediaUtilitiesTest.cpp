#include "media/engine/KRXMediaUtilities.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXSubtitleOption.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/TestRoot.h"
#include "ui/reader/GXClosedCaptionsInterface.h"

#include <gtest/gtest.h>

namespace {

// A player that keeps the subtitle choices it is given.
class SubtitledPlayer final : public ScriptedPlayer {
public:
    void setSelectedSubtitleOption(const pf::Ref<pf::Object>& option) override { selected.push_back(option); }
    std::vector<pf::Ref<pf::Object>> selected;
};

using ActivePlayerManager = OnePlayerManager<SubtitledPlayer>;

// The real facade over the test's box root, installed where the framework looks for it.
class KRXMediaUtilitiesTest : public testing::Test {
protected:
    KRXMediaUtilitiesTest() : _previous(KRXSettingsFacadeInterface::shared()) {
        KRXSettingsFacadeInterface::setShared(facade.get());
        pf::RunLoop::main()->runOnce(0);  // the facade's first-run subtitle mode
    }
    ~KRXMediaUtilitiesTest() override { KRXSettingsFacadeInterface::setShared(_previous); }

    vtest::TestRoot root;
    pf::Ref<KRXSettingsFacade> facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
    ActivePlayerManager manager;

private:
    KRXSettingsFacadeInterface* _previous;
};

TEST_F(KRXMediaUtilitiesTest, TheSwitchFollowsAndSetsModeSDHAndLanguage) {
    struct Case {
        int64_t mode;
        bool sdh;
        bool enabled;
    };
    const Case reads[] = {{2, true, true}, {2, false, false}, {1, true, false}, {0, true, false}};
    for (const auto& c : reads) {
        facade->setSubtitleRenderMode(c.mode);
        facade->setPreferSDHOverRegularSubtitles(c.sdh);
        EXPECT_EQ(KRXMediaUtilities::closedCaptionsAndSDHEnabled(), c.enabled) << c.mode << c.sdh;
    }

    // On from automatic: always on, in the system's language.
    facade->setSubtitleRenderMode(1);
    facade->setDefaultSubtitleLanguage(std::nullopt);
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(true);
    EXPECT_TRUE(KRXMediaUtilities::closedCaptionsAndSDHEnabled());
    EXPECT_EQ(facade->subtitleRenderMode(), 2);
    EXPECT_EQ(facade->defaultSubtitleLanguage(), std::optional<std::string>(pf::systemLanguage()));

    // On while already always on keeps the language the user chose.
    facade->setDefaultSubtitleLanguage(std::string("de"));
    facade->setPreferSDHOverRegularSubtitles(false);
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(true);
    EXPECT_TRUE(facade->preferSDHOverRegularSubtitles());
    EXPECT_EQ(facade->defaultSubtitleLanguage(), std::optional<std::string>("de"));

    // Off: back to automatic, without a language.
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(false);
    EXPECT_FALSE(KRXMediaUtilities::closedCaptionsAndSDHEnabled());
    EXPECT_EQ(facade->subtitleRenderMode(), 1);
    EXPECT_FALSE(facade->preferSDHOverRegularSubtitles());
    EXPECT_FALSE(facade->defaultSubtitleLanguage());

    // Off while forced only leaves the mode alone.
    facade->setSubtitleRenderMode(0);
    facade->setDefaultSubtitleLanguage(std::string("fr"));
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(false);
    EXPECT_EQ(facade->subtitleRenderMode(), 0);
    EXPECT_EQ(facade->defaultSubtitleLanguage(), std::optional<std::string>("fr"));
}

TEST_F(KRXMediaUtilitiesTest, ThePlayingItemPicksItsSubtitlesAgain) {
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(true);  // nothing plays: nothing to tell
    manager.player = pf::make<SubtitledPlayer>();
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(false);
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(true);
    ASSERT_EQ(manager.player->selected.size(), 2u);
    for (const auto& option : manager.player->selected)
        EXPECT_EQ(option, pf::Ref<pf::Object>(KRXSubtitleOption::autoSubtitleOption()));

    // Without a facade the switch reads off and changes nothing.
    KRXSettingsFacadeInterface::setShared(nullptr);
    EXPECT_FALSE(KRXMediaUtilities::closedCaptionsAndSDHEnabled());
    KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(false);
    EXPECT_EQ(manager.player->selected.size(), 2u);
}

}  // namespace

TEST_F(KRXMediaUtilitiesTest, TheAccessibilityMenuFlipsTheSwitchThroughItsInterface) {
    KRXMediaUtilities::installClosedCaptionsService();
    GXClosedCaptionsInterface* captions = GXClosedCaptionsInterface::shared();
    ASSERT_NE(captions, nullptr);
    facade->setSubtitleRenderMode(1);
    EXPECT_FALSE(captions->closedCaptionsAndSDHEnabled());
    captions->setClosedCaptionsAndSDHEnabled(true);
    EXPECT_TRUE(KRXMediaUtilities::closedCaptionsAndSDHEnabled());
    EXPECT_EQ(facade->subtitleRenderMode(), 2);
    // The facade's own switch for described video is the one the menu reaches.
    KRXSettingsFacadeInterface* settings = facade.get();
    settings->setPreferVideoDescriptions(true);
    EXPECT_TRUE(facade->preferVideoDescriptions());
    GXClosedCaptionsInterface::setShared(nullptr);
}
