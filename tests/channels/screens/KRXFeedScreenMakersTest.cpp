// Every page root the control factory makes a screen for, from the smallest page of its kind, on
// the real registry: each type key gives its own screen class, and the rows still waiting for their
// makers hold no screen.

#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <gtest/gtest.h>

// Feeds small XML pages, and for some types bare dictionaries, to KRXFeedControlFactory and checks
// what comes back. A page goes through the fixture's element() into controlForFeedElement, and the
// class name of the resulting screen is compared with the expected one. The other two tests read
// the lines the factory logged, so they clear the records first; otherwise lines from earlier work
// would be counted too.
class KRXFeedScreenMakersTest : public FeedMakerTest {};

TEST_F(KRXFeedScreenMakersTest, EachScreenTypeKeyMakesItsScreen) {
    // Pairs of page XML and expected class name. The scroller carries a divider because a scroller
    // page that makes no item gives no screen, so an empty one could not show its class here.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<listWithPreview id=\"p\"/>", "KRXListPreviewController"},
        {"<itemCollectionWithImageHeader id=\"p\"/>", "KRXFeedItemCollectionWithImageHeaderController"},
        {"<listByNavigation id=\"p\"/>", "KRXListByNavigationController"},
        {"<viewWithNavigationBar id=\"p\"/>", "KRXFeedNavigationBarViewController"},
        {"<optionDialog id=\"p\"/>", "KRXFeedOptionDialogController"},
        {"<listScrollerSplit id=\"p\"/>", "KRXFeedListScrollerSplitViewController"},
        {"<scroller id=\"p\"><items><collectionDivider id=\"d\"><title>T</title></collectionDivider></items></scroller>",
         "KRXFeedScrollerController"},
        {"<itemDetail id=\"p\"/>", "KRXFeedItemDetailController"},
        {"<itemDetailWithImageHeader id=\"p\"/>", "KRXFeedItemDetailWithImageHeaderController"},
        {"<optionList id=\"p\"/>", "KRXOptionListController"},
        {"<search id=\"p\"><baseURL>https://127.0.0.1:9/s?q=</baseURL></search>", "KRXFeedSearchViewController"},
        {"<scriptRunner id=\"p\"/>", "KRXScriptRunnerController"},
        {"<scriptView id=\"p\"/>", "KRXScriptViewController"},
        {"<videoPlayer id=\"p\"/>", "KRXFeedVideoController"},
        {"<audioPlayer id=\"p\"/>", "KRXFeedAudioController"},
        {"<shelfList id=\"p\"/>", "KRXFeedShelfListController"},
        {"<standings id=\"p\"/>", "KRXStandingsController"},
        {"<scrollingText id=\"p\"/>", "KRXFeedScrollingTextController"},
        {"<mediaBrowser id=\"p\"/>", "KRXFeedMediaBrowserController"},
    };
    for (const auto& [xml, screenClass] : cases) {
        SCOPED_TRACE(xml);
        pf::Ref<KRXFeedElement> page = element(xml);
        // An assertion that ends the test, since the page is dereferenced on the next line.
        // SCOPED_TRACE names the XML that failed.
        ASSERT_TRUE(page);
        pf::Ref<GXControl> screen = KRXFeedControlFactory::controlForFeedElement(*page);
        // A missing screen becomes "(none)", so it fails as an ordinary mismatch and the loop goes
        // on to the remaining pages.
        EXPECT_EQ(screen ? GXClassName(*screen) : std::string("(none)"), screenClass);
    }
}

TEST_F(KRXFeedScreenMakersTest, NoScreenTypeKeyIsLeftWaitingForItsMaker) {
    ui().clearRecords();
    // The controls are dropped at once because the log is the result here: a type without a maker
    // would show up as a "No maker yet" line.
    for (const char* xml : {"<viewWithNavigationBar id=\"p\"/>", "<search id=\"p\"/>", "<mediaBrowser id=\"p\"/>",
                            "<scriptRunner id=\"p\"/>", "<shelfList id=\"p\"/>", "<optionDialog id=\"p\"/>"})
        (void)KRXFeedControlFactory::controlForFeedElement(*element(xml));
    for (const std::string& line : feedLines()) EXPECT_EQ(line.find("No maker yet"), std::string::npos) << line;
}

// The screens only page elements describe: a dictionary of their type makes nothing and says so.
TEST_F(KRXFeedScreenMakersTest, ScreensThatOnlyPageElementsDescribeRefuseTheirDictionaries) {
    for (const char* type : {"scroller", "search", "authentication", "videoPlayer", "scrollingText", "mediaBrowser",
                             "itemDetailWithImageHeader", "audioPlayer"}) {
        SCOPED_TRACE(type);
        ui().clearRecords();
        EXPECT_FALSE(KRXFeedControlFactory::controlForDictionaryMerchant(pf::Value::dictionary({{"type", type}}), merchant));
        // The whole log is compared, so a second line fails as well as a missing one. For "search"
        // the single line must be: 3 Unhandled type key 'search'.
        EXPECT_EQ(feedLines(), std::vector<std::string>{std::string("3 Unhandled type key '") + type + "'"});
    }
}
