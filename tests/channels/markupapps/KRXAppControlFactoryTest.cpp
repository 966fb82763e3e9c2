#include "channels/markupapps/KRXAppMarkupControlFactory.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppButtonMakerInterface.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXAppProxyViewController.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "channels/markupapps/KRXSubviewController.h"
#include "media/images/GXImageManager.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "platform/graphics/AttributedString.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXNavigationBar.h"

#include <gtest/gtest.h>

namespace {

using vtest::findElement;
using vtest::markupDocument;

class KRXAppControlFactoryTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        GXImageManager::_resetSharedManagersForTesting();
        KRXInstallMarkupControlFactory();
    }
    void TearDown() override {
        KRXAppControlFactory::setShared(nullptr);
        GXImageManager::_resetSharedManagersForTesting();
        UIHarnessTest::TearDown();
    }
    pf::Ref<pf::Object> control(const pf::Ref<LKViewElement>& element, const pf::Ref<pf::Object>& current = nullptr,
                                bool forceRefresh = false) {
        return KRXAppMarkupControlFactory::sharedInstance()->controlForElementUsingControlForceRefresh(element, current,
                                                                                                       forceRefresh);
    }
    pf::Ref<LKAppDocument> document;
};

// A poster lockup is made afresh whenever its builder runs, so a new control shows that the
// builder ran and the same one that it did not.
TEST_F(KRXAppControlFactoryTest, UpdateTypesDecideWhetherTheBuilderRuns) {
    document = markupDocument(
        "<stackTemplate><collectionList><shelf><section><lockup><title>A</title></lockup></section></shelf>"
        "</collectionList></stackTemplate>");
    auto lockup = findElement(document, "lockup");
    auto current = control(lockup);
    ASSERT_TRUE(pf::dynamicCast<GXPosterControl>(current));
    struct Case {
        int64_t updateType;
        bool forceRefresh;
        bool builds;
    } cases[] = {{0, false, false}, {5, false, false}, {-1, false, false}, {1, false, true},
                 {2, false, true},  {3, false, true},  {0, true, true},    {5, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "update " << c.updateType << " force " << c.forceRefresh);
        lockup->setUpdateType(c.updateType);
        auto made = control(lockup, current, c.forceRefresh);
        ASSERT_TRUE(made);
        EXPECT_EQ(made != current, c.builds);
    }
}

// Builders reuse a control of their own class whatever the update, and replace one of another.
TEST_F(KRXAppControlFactoryTest, BuildersReuseAControlOfTheirClass) {
    document = markupDocument("<dialogTemplate><title>Oops</title></dialogTemplate>");
    auto dialog = document->templateElement();
    auto alert = control(dialog);
    ASSERT_TRUE(pf::dynamicCast<GXAlertControl>(alert));
    auto foreign = pf::Ref<pf::Object>(pf::make<GXControl>());
    for (int64_t updateType : {1, 2, 3}) {
        SCOPED_TRACE(updateType);
        dialog->setUpdateType(updateType);
        EXPECT_EQ(control(dialog, alert), alert);
        EXPECT_EQ(control(dialog, alert, true), alert);
        auto replaced = control(dialog, foreign);
        EXPECT_NE(replaced, foreign);
        EXPECT_TRUE(pf::dynamicCast<GXAlertControl>(replaced));
    }
    dialog->setUpdateType(0);
    EXPECT_EQ(control(dialog, foreign), foreign);
}

TEST_F(KRXAppControlFactoryTest, KindsWithoutABuilderKeepTheirCurrentControl) {
    document = markupDocument("<stackTemplate><timeline/></stackTemplate>");
    auto current = pf::make<GXControl>();
    EXPECT_EQ(control(findElement(document, "timeline"), current), current);
    EXPECT_FALSE(control(findElement(document, "timeline")));
    EXPECT_FALSE(control(nullptr, current));
}

TEST_F(KRXAppControlFactoryTest, DialogTypesAndTexts) {
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        document = markupDocument("<dialogTemplate type=\"" + std::to_string(type) +
                                  "\"><title>Title</title><description>Why</description></dialogTemplate>");
        auto alert = pf::dynamicCast<GXAlertControl>(control(document->templateElement()));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), type == 1 ? 2 : 3);
        EXPECT_EQ(alert->primaryText(), "Title");
    }
}

TEST_F(KRXAppControlFactoryTest, PosterLockupsAreNewOnEveryCallAndSpeakTheirParts) {
    document = markupDocument(
        "<stackTemplate><collectionList><shelf rowHeight=\"rh3\"><section><lockup>"
        "<img src=\"https://127.0.0.1/a.png\" accessibilityText=\"Cover\"/><title maxLines=\"2\">Film</title>"
        "<subtitle>2009</subtitle></lockup></section></shelf></collectionList></stackTemplate>");
    auto lockup = findElement(document, "lockup");
    auto poster = pf::dynamicCast<GXPosterControl>(control(lockup));
    ASSERT_TRUE(poster);
    lockup->setUpdateType(1);
    auto again = control(lockup, poster);
    EXPECT_TRUE(pf::dynamicCast<GXPosterControl>(again));
    EXPECT_NE(again, poster);
    ASSERT_TRUE(poster->title());
    EXPECT_EQ(poster->title()->string(), "Film");
    EXPECT_EQ(poster->accessibilityLabel(), "Cover, Film,  \x1b\\pause=100\\ , 2009");
    EXPECT_EQ(poster->object().objectValue(), lockup);
}

TEST_F(KRXAppControlFactoryTest, GalleryLockupsAreImageTilesKeptAcrossUpdates) {
    document = markupDocument(
        "<galleryTemplate><collectionList><grid rowHeight=\"rh3\"><section><lockup>"
        "<img src=\"https://127.0.0.1/a.png\" placeholder=\"resource://pl3\"/><title>Trip</title></lockup>"
        "</section></grid></collectionList></galleryTemplate>");
    auto lockup = findElement(document, "lockup");
    auto tile = pf::dynamicCast<GXAsyncImageControl>(control(lockup));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->maxTitleLines(), 1);
    EXPECT_TRUE(tile->acceptsFocus());
    EXPECT_EQ(tile->accessibilityLabel(), "Trip");
    lockup->setUpdateType(1);
    EXPECT_EQ(control(lockup, tile), tile);
}

TEST_F(KRXAppControlFactoryTest, ListItemDecorationsBecomeAccessories) {
    document = markupDocument(
        "<listTemplate><list><section>"
        "<listItemLockup itemHeight=\"ih3\"><title>A</title><img src=\"https://127.0.0.1/i.png\"/>"
        "<decorationImage src=\"resource://arrow\"/><decorationImage src=\"resource://lock\"/>"
        "<decorationImage src=\"resource://unknown\"/></listItemLockup>"
        "<listItemLockup><title>B</title><decorationImage src=\"https://h/arrow.png\"/></listItemLockup>"
        "</section></list></listTemplate>");
    auto first = pf::dynamicCast<GXMenuItem>(control(findElement(document, "listItemLockup", 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->accessories(), (std::set<int32_t>{1, 5}));
    EXPECT_FLOAT_EQ(first->forcedHeight(), 147);
    EXPECT_FLOAT_EQ(first->imageHeight(), 122);
    EXPECT_FLOAT_EQ(first->imageInset(), 0);
    auto second = pf::dynamicCast<GXMenuItem>(control(findElement(document, "listItemLockup", 1)));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->accessories().empty());

    // An update of a row keeps its menu item.
    auto row = findElement(document, "listItemLockup", 0);
    row->setUpdateType(1);
    EXPECT_EQ(control(row, first), first);
}

TEST_F(KRXAppControlFactoryTest, MenuItemsAndMenuBar) {
    document = markupDocument(
        "<mainTemplate><menuBar><menuItem><title>Films</title></menuItem><menuItem><title>Shows</title></menuItem>"
        "</menuBar></mainTemplate>");
    auto text = pf::dynamicCast<GXTextControl>(control(findElement(document, "menuItem")));
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->attributedString());
    EXPECT_EQ(text->attributedString()->string(), "Films");
    const pf::Value& attributes = text->attributedString()->attributesAtIndex(0);
    EXPECT_EQ(attributes[GXFontPointSizeKey].intValue(), 21);
    EXPECT_EQ(attributes[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
    EXPECT_EQ(attributes[GXLineBreakModeKey].intValue(), kGXStoredLineBreakTruncateTail);
    EXPECT_TRUE(text->acceptsFocus());

    auto bar = pf::dynamicCast<KRXNavigationBar>(control(findElement(document, "menuBar")));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->barStyle(), 1u);
    EXPECT_EQ(bar->items().count(), 2u);
    auto other = pf::make<KRXNavigationBar>(0);
    findElement(document, "menuBar")->setUpdateType(1);
    EXPECT_NE(control(findElement(document, "menuBar"), other), other);
}

TEST_F(KRXAppControlFactoryTest, HeaderOfAListIsAMainHeader) {
    document = markupDocument(
        "<listTemplate><list><header><title>Top</title><subtitle>Sub</subtitle></header><section><listItemLockup/>"
        "</section></list></listTemplate>");
    auto header = pf::dynamicCast<GXHeaderControl>(control(findElement(document, "header")));
    ASSERT_TRUE(header);
}

TEST_F(KRXAppControlFactoryTest, CollectionHeadersAreDividersBoxedWhenTheirConfigurationHasASize) {
    document = markupDocument(
        "<stackTemplate><collectionList><shelf><header><title>Shelf</title></header><section>"
        "<header separator=\"0\"><title textAlign=\"right\">Section</title></header><lockup/></section></shelf>"
        "</collectionList></stackTemplate>");
    auto shelfHeader = findElement(document, "header", 0);
    auto box = pf::dynamicCast<GXBoxControl>(control(shelfHeader));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bounds(), pf::Rect(0, 0, 1728, 69));
    auto divider = pf::Ref<GXHorizontalDividerControl>(dynamic_cast<GXHorizontalDividerControl*>(box->content()));
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->label(), "Shelf");
    EXPECT_TRUE(divider->drawsLine());
    EXPECT_FLOAT_EQ(divider->startOffsetText(), 0);
    // An update keeps the divider inside its box.
    shelfHeader->setUpdateType(1);
    auto again = pf::dynamicCast<GXBoxControl>(control(shelfHeader, box));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->content(), divider.get());

    auto sectionDivider = pf::dynamicCast<GXHorizontalDividerControl>(control(findElement(document, "header", 1)));
    ASSERT_TRUE(sectionDivider);
    EXPECT_FALSE(sectionDivider->drawsLine());
    EXPECT_FLOAT_EQ(sectionDivider->startOffsetText(), 1.0f);
}

TEST_F(KRXAppControlFactoryTest, ShowcaseHeadersAndLockupsAreDescriptionBlocks) {
    document = markupDocument(
        "<showcaseTemplate><carousel><header><title>Head</title><description>Said</description></header><lockup/>"
        "</carousel></showcaseTemplate>");
    auto header = findElement(document, "header");
    auto block = pf::dynamicCast<KRXShowcaseDescriptionView>(control(header));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->title()->string(), "Head");
    EXPECT_EQ(block->descriptionStr()->string(), "Said");
    EXPECT_EQ(block->maxDescriptionLines(), 4) << "the carousel header's configuration";
    EXPECT_EQ(block->accessibilityLabel(), GXAXJoinLabels("Head", KRXAppSpeechPause, "Said"));
    header->setUpdateType(1);
    EXPECT_EQ(control(header, block), block);

    document = markupDocument(
        "<listTemplate><list><section><listItemLockup><title>Row</title><relatedContent>"
        "<lockup><img src=\"https://127.0.0.1:9/l.png\" width=\"857\" height=\"525\"/><title>Film</title>"
        "<description maxLines=\"3\">About it</description></lockup>"
        "</relatedContent></listItemLockup></section></list></listTemplate>");
    auto lockup = findElement(document, "lockup");
    auto showcase = pf::dynamicCast<KRXShowcaseView>(control(lockup));
    ASSERT_TRUE(showcase);
    ASSERT_TRUE(showcase->imageView());
    EXPECT_TRUE(showcase->imageView()->imageProxy());
    EXPECT_NEAR(KRXNormToSize(showcase->imageView()->preferredImageSize()).width, 857, 1e-3);
    auto description = dynamic_cast<KRXShowcaseDescriptionView*>(showcase->descriptionView());
    ASSERT_TRUE(description);
    EXPECT_EQ(description->title()->string(), "Film");
    EXPECT_EQ(description->descriptionStr()->string(), "About it");
    EXPECT_EQ(description->maxDescriptionLines(), 3) << "the description's own lines when the configuration leaves them open";
    EXPECT_EQ(showcase->accessibilityLabel(), GXAXJoinLabels("Film", KRXAppSpeechPause, "About it"));
    lockup->setUpdateType(1);
    EXPECT_EQ(control(lockup, showcase), showcase);
}

class TestButton final : public GXControl {};

class TestButtonMaker final : public KRXAppButtonMakerInterface {
public:
    pf::Ref<GXControl> makeButton() override { return pf::make<TestButton>(); }
    bool isButton(const GXControl& control) const override { return dynamic_cast<const TestButton*>(&control); }
    pf::Value defaultTextAttributes() const override { return pf::Value::dictionary({{GXFontPointSizeKey, 19}}); }
    void setAttributedText(GXControl& button, pf::Ref<pf::AttributedString> text) override {
        texts.push_back(text ? text->string() + " " + text->attributesAtIndex(0)[GXFontPointSizeKey].description() : "none");
        (void)button;
    }
    std::vector<std::string> texts;
};

TEST_F(KRXAppControlFactoryTest, ButtonsComeFromTheInstalledMaker) {
    document = markupDocument(
        "<stackTemplate><documentBanner><title>T</title><button><text>Play</text></button></documentBanner></stackTemplate>");
    auto element = findElement(document, "button");
    EXPECT_FALSE(control(element));

    TestButtonMaker maker;
    KRXAppButtonMakerInterface::setShared(&maker);
    auto button = pf::dynamicCast<TestButton>(control(element));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->object().objectValue(), element);
    element->setUpdateType(1);
    EXPECT_EQ(control(element, button), button);
    auto foreign = pf::Ref<pf::Object>(pf::make<GXControl>());
    EXPECT_TRUE(pf::dynamicCast<TestButton>(control(element, foreign)));
    EXPECT_EQ(maker.texts, (std::vector<std::string>{"Play 19", "Play 19", "Play 19"}));
    KRXAppButtonMakerInterface::setShared(nullptr);
}

class RecordingScreen final : public pf::Object, public KRXAppViewController {
public:
    pf::Ref<GXControl> view() override { return nullptr; }
    pf::Ref<pf::Object> backgroundAudio() override { return nullptr; }
    void loadWithCompletion(std::function<void()> completion) override { completion(); }
    KRXAppDocumentController* parentController() const override { return nullptr; }
    void setParentController(KRXAppDocumentController*) override {}
};

class Subview final : public pf::Object, public KRXSubviewController {
public:
    pf::Ref<GXControl> shown = pf::make<GXControl>();
    pf::Ref<GXControl> view() override { return shown; }
};

TEST_F(KRXAppControlFactoryTest, ConversionsToScreensAndViews) {
    auto bare = pf::make<GXControl>();
    auto screen = toAppViewController(bare);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(dynamic_cast<KRXAppProxyViewController*>(screen.get()));
    EXPECT_EQ(screen->view(), bare);
    EXPECT_EQ(screen->backgroundAudio(), KRXAppNullAudio());
    bool loaded = false;
    screen->loadWithCompletion([&] { loaded = true; });
    EXPECT_TRUE(loaded);

    auto own = pf::make<RecordingScreen>();
    EXPECT_EQ(toAppViewController(own).get(), own.get());
    EXPECT_FALSE(toAppViewController(pf::make<pf::Object>()));
    EXPECT_FALSE(toAppViewController(nullptr));
    EXPECT_EQ(KRXAppMarkupControlFactory::sharedInstance()->toAppViewController(bare)->view(), bare);

    auto subview = pf::make<Subview>();
    EXPECT_EQ(toAppView(subview), subview->shown);
    EXPECT_EQ(toAppView(bare), bare);
    EXPECT_FALSE(toAppView(own));
}

}  // namespace
