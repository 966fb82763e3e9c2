#include "photos/KRXJSFullScreenMediaBrowserControl.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/screens/KRXUpdatable.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "tests/channels/script/ScriptViewTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"

using namespace vtest;

namespace {

constexpr const char* kScript =
    "var asset = {width: 640, height: 480, src: 'http://127.0.0.1:9/a.jpg'};"
    "function photo(id, metadata) { var p = {type: 'photo', id: id, assets: [asset]};"
    " if (metadata) p.metadata = metadata; return p; }"
    "var hides = 0, selections = [];"
    "var b = new krx.FullScreenMediaBrowser();"
    "b.onHide = function() { hides++; };"
    "b.onItemSelection = function(id) { selections.push(id); };";

class KRXJSFullScreenMediaBrowserControlTest : public ScriptScreenTest {
protected:
    void SetUp() override {
        KRXJSFullScreenMediaBrowserControl::installMaker();
        ScriptScreenTest::SetUp();
        ASSERT_TRUE(run(kScript));
    }
    void TearDown() override {
        ScriptScreenTest::TearDown();
        KRXJSFullScreenMediaBrowserControlInterface::setMaker(nullptr);
    }
    KRXFullScreenPhotoBrowserController* browser() {
        return dynamic_cast<KRXFullScreenPhotoBrowserController*>(ui().stack().peekController());
    }
};

TEST_F(KRXJSFullScreenMediaBrowserControlTest, AnEmptyShowPushesADefaultBrowserThatHideTakesAway) {
    ASSERT_TRUE(run("b.show([]);"));
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->type(), KRXFullScreenPhotoBrowserTypeSwitchable);
    EXPECT_TRUE(browser()->photos().empty());
    // A second show while it is up only replaces the items.
    ASSERT_TRUE(run("b.show([photo('a')]);"));
    EXPECT_EQ(ui().stack().controllers().size(), 2u);
    EXPECT_EQ(browser()->photos().size(), 1u);
    ASSERT_TRUE(run("b.hide();"));
    EXPECT_FALSE(browser());
    ASSERT_TRUE(until([&] { return json("hides") == "1"; }));
}

TEST_F(KRXJSFullScreenMediaBrowserControlTest, MovingToAnotherPhotoSetsSelectedItemID) {
    ASSERT_TRUE(run("b.type = 'fullScreenOnly'; b.show([photo('a'), photo('b'), photo('c')], 0);"));
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->type(), KRXFullScreenPhotoBrowserTypeFullScreenOnly);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ASSERT_EQ(browser()->selectedIndex(), 1);
    ASSERT_TRUE(until([&] { return json("b.selectedItemID") == R"("b")"; }));
    // The script selects too: the browser follows.
    ASSERT_TRUE(run("b.selectedItemID = 'c';"));
    EXPECT_EQ(browser()->selectedIndex(), 2);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    ASSERT_TRUE(until([&] { return json("selections") == R"(["c"])"; }));
}

TEST_F(KRXJSFullScreenMediaBrowserControlTest, ClosingOverACouplingPageFocusesTheSameItemThenHides) {
    auto page = pf::make<CouplingPage>();
    auto document = pf::make<KRXFeedDocument>();
    document->setFeedController(pf::IRef<KRXUpdatable>(page));
    pf::Ref<KRXJSContext> pageContext =
        KRXJSContext::contextWithConfigurationMerchantFeedDocument(KRXJSContext::kKRXJSContextConfigurationPage, merchant, document);
    ASSERT_TRUE(pageContext);
    pf::Ref<KRXJSContext> application = context;
    context = pageContext;
    ASSERT_TRUE(run(std::string(kScript) + "b.type = 'fullScreenOnly'; b.show([photo('a'), photo('b')], 1);"));
    ASSERT_TRUE(browser());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(browser());
    EXPECT_EQ(page->focused, std::vector<std::string>{"b"});
    ASSERT_TRUE(until([&] { return json("hides") == "1"; }));
    bool destroyed = false;
    application->destroy([&] { destroyed = true; });
    EXPECT_TRUE(until([&] { return destroyed; }));
}

TEST_F(KRXJSFullScreenMediaBrowserControlTest, MetadataUpdatesReachTheShownItems) {
    ASSERT_TRUE(run("b.show([photo('a', {liked: 0, likeStatus: 'Liked by two', contributor: 'Ann'}), photo('b')]);"));
    ASSERT_TRUE(browser());
    ASSERT_TRUE(run("b.updateMetadataLiked('a', {liked: 1});"));
    EXPECT_EQ(browser()->photos()[0]["metadata"], pf::Value::dictionary({{"liked", 1}, {"contributor", "Ann"}}));
    ASSERT_TRUE(run("b.updateMetadata('b', {contributor: 'Bo', comments: [{text: 'Nice', footer: 'Cy'}]});"));
    EXPECT_EQ(browser()->photos()[1]["metadata"]["contributor"], pf::Value("Bo"));
    int32_t commentIndex = 0;
    auto details = browser()->photoMetadataDetails()(browser()->photos()[1], &commentIndex);
    EXPECT_EQ(details.contributorLine, std::optional<std::string>("Bo"));
    EXPECT_EQ(details.totalCommentCount, 1u);
    EXPECT_EQ(details.commentViews.size(), 1u);
    EXPECT_FALSE(details.captionView);
}

}  // namespace
