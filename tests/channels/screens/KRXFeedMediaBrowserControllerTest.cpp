// The media-browser screen on the headless harness at 720 and 1080 lines, over the photo views'
// recording stand-in: columns and tile heights by grid layout, the header and its screen-saver
// button, which goes when this collection becomes the screen saver, and the focus handed back by
// a full-screen browser.

#include "channels/screens/KRXFeedMediaBrowserController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXNormalization.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "tests/channels/screens/RecordingPhotoBatchViews.h"
#include "ui/controllers/GXControllerStack.h"

#include <gtest/gtest.h>

namespace {

// Reads an archive's kind, server and collection from three plain entries.
class PlainArchiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object*, const pf::Value&) override { return {}; }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["type"].stringValue(); }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
    std::optional<std::string> screenSaverServerIDFromArchive(const pf::Value& archive) override {
        return archive["server"].stringValue();
    }
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        return archive["collection"].stringValue();
    }
};

pf::Ref<GXControl> tile(KRXFeedElement& element) {
    auto control = pf::make<GXControl>();
    control->setIdentifier(element.identifier().value_or(""));
    return control;
}

}  // namespace

class KRXFeedMediaBrowserControllerTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override {
        return {{{"photo", nullptr}, &tile, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
                listtest::realRow("mediaBrowser")};
    }
    void startCase() override {
        // The archive names the channel by its identifier.
        merchant = vtest::makeScriptMerchant("com.sample.photos");
        KRXPhotoBatchViewsInterface::setShared(&views);
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        setArchive(pf::Value());
    }
    void TearDown() override {
        // Top first, as screens leave.
        const auto shown = ui().stack().controllers();
        for (auto screen = shown.rbegin(); screen != shown.rend(); ++screen) ui().stack().removeController(*screen);
        ui().runUntilIdle();
        setArchive(pf::Value());
        KRXPhotoBatchViewsInterface::setShared(nullptr);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        FeedScreenSizesTest::TearDown();
    }
    void setArchive(const pf::Value& archive) {
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
    }
    pf::Ref<KRXFeedMediaBrowserController> show(const std::string& layout, const std::string& extra = "") {
        std::string xml = "<mediaBrowser id=\"browser\"";
        if (!layout.empty()) xml += " gridLayout=\"" + layout + "\"";
        xml += "><header><headerWithCountAndButtons><title>Trip</title><subtitle>Summer</subtitle><count>3</count>"
               "<buttons><actionButton id=\"play\"><title>Play</title></actionButton>"
               "<screensaverPhotosActionButton id=\"saver\" photoCollectionId=\"c-1\"><title>Screen Saver</title>"
               "</screensaverPhotosActionButton></buttons></headerWithCountAndButtons></header>" +
               extra + "<items><photo id=\"p0\"/><photo id=\"p1\"/><photo id=\"p2\"/></items></mediaBrowser>";
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(documents.back()) << xml;
        auto page = pf::dynamicCast<KRXFeedRootElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant, nullptr));
        auto screen = pf::dynamicCast<KRXFeedMediaBrowserController>(KRXFeedControlFactory::controlForFeedElement(*page));
        EXPECT_TRUE(screen);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    std::vector<std::string> buttonTitles() const {
        std::vector<std::string> titles;
        for (const auto& button : views.header.buttons) titles.push_back(button->identifier());
        return titles;
    }
    pf::Value ourArchive() const {
        return pf::Value::dictionary(
            {{"type", KRXScreenSaverArchiverTypeFeed}, {"server", merchant->identifier().value_or("")}, {"collection", "c-1"}});
    }

    vtest::RecordingPhotoBatchViews views;
    PlainArchiver archiver;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedMediaBrowserControllerTest, testing::Values(720, 1080),
                         FeedScreenSizesTest::sizeName);

TEST_P(KRXFeedMediaBrowserControllerTest, TheGridLayoutSetsColumnsAndTileHeight) {
    struct Case {
        const char* layout;
        int32_t columns;
        double height720;
    };
    const double scale = GetParam() == 1080 ? 1.5 : 1;
    for (const Case& c : {Case{"landscape", 5, 146}, Case{"portrait", 7, 215}, Case{"mixed", 5, 215}, Case{"", 7, 146}}) {
        SCOPED_TRACE(c.layout);
        auto screen = show(c.layout);
        ASSERT_TRUE(views.grid);
        EXPECT_EQ(screen->numberOfColumnsInGrid(*views.grid), c.columns);
        EXPECT_EQ(screen->numberOfItemsInGrid(*views.grid), 3);
        // The grid holds its item height normalised; on screen it is this many points.
        EXPECT_NEAR(KRXNormToHeight(views.grid->itemHeight()), c.height720 * scale, 0.01);
        auto item = screen->gridItemAtIndex(*views.grid, 2);
        ASSERT_TRUE(item && *item);
        EXPECT_EQ((*item)->identifier(), "p2");
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_P(KRXFeedMediaBrowserControllerTest, TheHeaderShowsThePageAndDropsTheButtonOfTheCurrentScreenSaver) {
    auto screen = show("landscape");
    EXPECT_EQ(views.header.title, "Trip");
    EXPECT_EQ(views.header.subtitle, "Summer");
    EXPECT_EQ(views.header.count, 3u);
    EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"Play", "Screen Saver"}));
    EXPECT_EQ(views.headerAcceptsFocus, true);

    // Another channel's or another collection's archive keeps the button.
    for (const pf::Value& other :
         {pf::Value::dictionary({{"type", KRXScreenSaverArchiverTypeFeed}, {"server", "other"}, {"collection", "c-1"}}),
          pf::Value::dictionary({{"type", KRXScreenSaverArchiverTypeFeed},
                                 {"server", merchant->identifier().value_or("")},
                                 {"collection", "c-2"}}),
          pf::Value::dictionary({{"type", KRXScreenSaverArchiverTypeFlickr},
                                 {"server", merchant->identifier().value_or("")},
                                 {"collection", "c-1"}})}) {
        setArchive(other);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSettingsFacadeScreenSaverArchiveChangedNotification,
                                                                            nullptr);
        EXPECT_EQ(buttonTitles().size(), 2u) << other.description();
    }

    // Chosen as the screen saver elsewhere: the button goes without a reload.
    const int configured = views.gridConfigurations;
    setArchive(ourArchive());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSettingsFacadeScreenSaverArchiveChangedNotification,
                                                                        nullptr);
    EXPECT_EQ(buttonTitles(), std::vector<std::string>{"Play"});
    EXPECT_EQ(views.gridConfigurations, configured);
}

TEST_P(KRXFeedMediaBrowserControllerTest, AHeaderLeftWithoutButtonsTakesNoFocus) {
    setArchive(ourArchive());
    auto screen = show("portrait");
    EXPECT_EQ(buttonTitles(), std::vector<std::string>{"Play"});
    EXPECT_EQ(views.headerAcceptsFocus, true);

    documents.push_back(KRXXMLDocument::initWithDataError(
        "<mediaBrowser id=\"b2\"><header><headerWithCountAndButtons><title>T</title><buttons>"
        "<screensaverPhotosActionButton id=\"saver\" photoCollectionId=\"c-1\"><title>Screen Saver</title>"
        "</screensaverPhotosActionButton></buttons></headerWithCountAndButtons></header><items/></mediaBrowser>",
        nullptr));
    auto page = pf::dynamicCast<KRXFeedRootElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant, nullptr));
    auto only = KRXFeedMediaBrowserController::initWithFeedElement(page);
    ui().pushController(only);
    ui().settle();
    EXPECT_TRUE(buttonTitles().empty());
    EXPECT_EQ(views.headerAcceptsFocus, false);
}

TEST_P(KRXFeedMediaBrowserControllerTest, TheFocusGoesToTheItemAFullScreenBrowserHandsBack) {
    auto screen = show("mixed", "<initialSelection><indexPath><index>0</index><index>1</index></indexPath></initialSelection>");
    EXPECT_EQ(views.focused, std::vector<int32_t>{1});
    screen->setSelectionForCouplingID("p2");
    EXPECT_EQ(views.focused, (std::vector<int32_t>{1, 2}));
    screen->setSelectionForCouplingID("not-here");
    EXPECT_EQ(views.focused, (std::vector<int32_t>{1, 2}));
}

TEST_P(KRXFeedMediaBrowserControllerTest, ItsDictionaryFormMakesNothing) {
    EXPECT_FALSE(KRXFeedMediaBrowserController::initWithDictionary(pf::Value::dictionary({{"type", "mediaBrowser"}})));
    ui().clearRecords();
    EXPECT_FALSE(KRXFeedControlFactory::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "mediaBrowser"}}), merchant));
}
