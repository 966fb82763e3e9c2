#include "platform/graphics/Image.h"
#include "receiver/HNOlventStatusControl.h"
#include "tests/receiver/OlventAgentFixture.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"

using namespace olventagenttest;

namespace {

class HNOlventStatusPopUp : public OlventAgentTest {
protected:
    void TearDown() override {
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("OlventStatus");
        OlventAgentTest::TearDown();
    }
    HNOlventStatusControl* shown() const {
        auto* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel || panel->subviews().empty()) return nullptr;
        return dynamic_cast<HNOlventStatusControl*>(panel->subviews()[0].get());
    }
    WindowScope windows;
};

pf::Bytes pngBytes() {
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return *pf::Image::imageWithPixels(2, 2, pixels)->pngData();
}

}  // namespace

TEST_F(HNOlventStatusPopUp, ATextShowsAsOneLineForFiveSeconds) {
    EXPECT_EQ(perform("showStatus", pf::Value::dictionary({{"text", "Connecting"}})), 0);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->lines(), std::vector<std::string>{"Connecting"});
    EXPECT_EQ(shown()->valueForKey(kGXPopUpIdentifierKey).stringValue(), "OlventStatus");
    EXPECT_EQ(shown()->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), 5);

    EXPECT_EQ(perform("showStatus", pf::Value::dictionary({{"text", pf::Value::array({"One", "Two"})},
                                                           {"imageData", pf::Value(pngBytes())},
                                                           {"duration", 9}})),
              0);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->lines(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_NE(shown()->image(), nullptr);
    EXPECT_EQ(shown()->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), 9);

    EXPECT_EQ(perform("hideStatus"), 0);
}

TEST_F(HNOlventStatusPopUp, MalformedRequestsShowNothing) {
    struct Case {
        pf::Value input;
        int32_t status;
    };
    const Case cases[] = {
        {pf::Value::dictionary({{"text", "Hi"}, {"duration", "10"}}), -6756},
        {pf::Value::dictionary({{"text", "Hi"}, {"imageData", pf::Value(pf::Bytes{1, 2, 3})}}), -6732},
        {pf::Value::dictionary({{"text", "Hi"}, {"imageData", "png"}}), -6756},
        {pf::Value::dictionary({{"text", 4}}), -6756},
        {pf::Value::dictionary({{"text", pf::Value::array({"ok", 4})}}), -6756},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(perform("showStatus", c.input), c.status) << c.input.description();
        EXPECT_EQ(shown(), nullptr) << c.input.description();
    }
}

TEST_F(HNOlventStatusPopUp, AnIncompatibleSenderIsToldOnce) {
    EXPECT_EQ(perform("incompatibleSender"), 0);
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("OlventIncompatibleSenderDialogIdentifier"));
    EXPECT_EQ(perform("incompatibleSender"), 0);
    EXPECT_TRUE(logHolds("### Incompatible sender"));
    GXDialog::dismissDialogWithIdentifier("OlventIncompatibleSenderDialogIdentifier");
    olventtest::runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("OlventIncompatibleSenderDialogIdentifier"))
        << "a second dialog was posted";
    EXPECT_EQ(perform("incompatibleSender"), 0);
    EXPECT_EQ(agent->_allowInterruption(), 0) << "the dialog gives way to a sender";
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("OlventIncompatibleSenderDialogIdentifier"));
}
