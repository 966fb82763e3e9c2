// Every page root the control factory makes a screen for, from the smallest page of its kind, on
// the real registry: each type key gives its own screen class, and the rows still waiting for their
// makers hold no screen.

#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <gtest/gtest.h>

class KRXFeedScreenMakersTest : public FeedMakerTest {};

TEST_F(KRXFeedScreenMakersTest, EachScreenTypeKeyMakesItsScreen) {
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
        ASSERT_TRUE(page);
        pf::Ref<GXControl> screen = KRXFeedControlFactory::controlForFeedElement(*page);
        EXPECT_EQ(screen ? GXClassName(*screen) : std::string("(none)"), screenClass);
    }
}

TEST_F(KRXFeedScreenMakersTest, NoScreenTypeKeyIsLeftWaitingForItsMaker) {
    ui().clearRecords();
    for (const char* xml : {"<viewWithNavigationBar id=\"p\"/>", "<search id=\"p\"/>", "<mediaBrowser id=\"p\"/>",
                            "<scriptRunner id=\"p\"/>", "<shelfList id=\"p\"/>", "<optionDialog id=\"p\"/>"})
        (void)KRXFeedControlFactory::controlForFeedElement(*element(xml));
    for (const std::string& line : feedLines()) EXPECT_EQ(line.find("No maker yet"), std::string::npos) << line;
}
