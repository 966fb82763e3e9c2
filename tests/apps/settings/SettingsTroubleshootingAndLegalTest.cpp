/*
 * Drives the troubleshooting page and the legal menu through the UI harness and checks what the
 * user would see. A test opens a controller over the fixture's opener, sends remote buttons, lets
 * the interface settle and then reads the top of the controller stack. The troubleshooting tests
 * compare frames and the ways out of the page. The legal tests also depend on files below the
 * fixture's root, the board's property list and the bundle's legal texts, so those are written
 * before the screen that reads them is opened.
 */
#include "apps/settings/SettingsLegalController.h"
#include "apps/settings/SettingsTroubleshootingController.h"

#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXImage.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXImageWithHeaderControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace settingstest;

class TroubleshootingTest : public SettingsScreenTest {};

// The expected frames are computed the way the page stacks its hints, so a longer translation
// changes the heights but not the rule being checked. Only the first hint has a fixed position.
TEST_F(TroubleshootingTest, PageLayoutAt720) {
    auto page = pf::make<SettingsTroubleshootingController>();
    open(page);
    ASSERT_EQ(top(), page.get());
    EXPECT_EQ(page->headerControl()->title(), text("WQUSettingsTroubleshootingTitle"));

    const pf::Rect header = page->headerControl()->frame();
    EXPECT_EQ(header.origin.x, 128);
    EXPECT_EQ(header.origin.y, 591);
    EXPECT_EQ(header.size.width, 1024);

    // Y grows upwards here, so a frame's origin is its bottom edge and each further hint has a
    // smaller y. previousY carries the bottom of the hint above: with it at 520 and a next hint 60
    // high, that hint belongs at 520 - 60 - 40 = 420.
    double previousY = 0;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        GXTextControl* hint = page->textControl(i);
        EXPECT_EQ(hint->text(), text(("WQUSettingsTroubleshootingEntry" + std::to_string(i)).c_str()));
        const pf::Rect frame = hint->frame();
        EXPECT_EQ(frame.origin.x, 199);
        EXPECT_EQ(frame.size.width, 896);
        EXPECT_GT(frame.size.height, 0);
        if (i == 1)
            EXPECT_EQ(frame.origin.y, 520);
        else
            EXPECT_EQ(frame.origin.y, std::ceil(previousY - frame.size.height - 40)) << "hints 40 apart";
        previousY = frame.origin.y;

        // The bullet hangs from the hint's top edge, not its bottom, so it stays beside the first
        // line when the text wraps. A hint at y 420 with height 60 ends at 480, which puts its
        // bullet at 438; its right edge stays 15 left of the text.
        const pf::Rect bullet = page->bulletControl(i)->frame();
        EXPECT_EQ(page->bulletControl(i)->text(), "\u2022");
        EXPECT_EQ(bullet.origin.x, std::ceil(frame.origin.x - bullet.size.width - 15));
        EXPECT_EQ(bullet.origin.y, std::ceil(frame.origin.y + frame.size.height - 42));
    }
    // Hints are numbered from 1, and asking for the one after the last gives null instead of
    // reading past the end.
    EXPECT_FALSE(page->textControl(5));

    EXPECT_EQ(page->doneButtonImageControl()->frame(), (pf::Rect{418, 70, 444, 98}));
    EXPECT_FALSE(page->doneButtonImageControl()->acceptsFocus());
    const pf::Rect done = page->doneButtonTextControl()->frame();
    EXPECT_EQ(page->doneButtonTextControl()->text(), text("WQUSettingsTroubleshootingDone"));
    // The label is centred on its picture: 418 + 444 / 2 = 640 across and 70 + 98 / 2 = 119 up.
    // One unit of tolerance leaves room for rounding of the measured text.
    EXPECT_NEAR(done.origin.x + done.size.width / 2, 640, 1);
    EXPECT_NEAR(done.origin.y + done.size.height / 2, 70 + 49, 1);

    const std::string label = page->accessibilityLabel();
    EXPECT_NE(label.find(text("WQUSettingsTroubleshootingTitle")), std::string::npos);
    EXPECT_LT(label.find(text("WQUSettingsTroubleshootingEntry1")), label.find(text("WQUSettingsTroubleshootingEntry4")));
}

// Each button gets a new page because the press removes it from the stack. A stack size of one
// afterwards shows that just the page was popped and that the opener stayed.
TEST_F(TroubleshootingTest, SelectPlayPauseAndMenuLeave) {
    for (int32_t button : {kGXRemoteSelectButton, kGXRemotePlayPauseSelectButton, kGXRemotePlayPauseButton,
                           kGXRemoteMenuButton}) {
        auto page = pf::make<SettingsTroubleshootingController>();
        open(page);
        ASSERT_EQ(top(), page.get());
        ui().press(button);
        ui().settle();
        EXPECT_EQ(top(), opener.get()) << button;
        ASSERT_EQ(ui().controllerStack().size(), 1u) << button;
    }
}

class LegalTest : public SettingsScreenTest {
protected:
    // The row is a count of Down presses from the focused row, so it equals the row's index only
    // while the first row has focus.
    void choose(int32_t row) {
        for (int32_t i = 0; i < row; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    void back() {
        ui().press(kGXRemoteMenuButton);
        ui().settle();
    }
    // Looks at the last subview of the top screen. An empty stack, a screen without subviews and a
    // view of another type all give null, so callers assert the result before using it.
    template <typename T> T* shown() {
        GXController* screen = top();
        if (!screen || screen->subviews().empty()) return nullptr;
        return dynamic_cast<T*>(screen->subviews().back().get());
    }
    // Replaces the board description under the test's root. The ASSERT leaves only this helper
    // when writing fails; the calling test carries on.
    void writeBoard(const std::string& model) {
        std::filesystem::create_directories(root().pathFor("etc/vimmera"));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"HardwareModel", model}}),
                                                root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    }
};

TEST_F(LegalTest, RowsOpenTheDocumentsAndCountTheVisits) {
    auto legal = pf::make<SettingsLegalController>();
    open(legal);
    EXPECT_EQ(legal->menuView()->title(), text("WQUSettingLegal"));
    GXListView& list = *legal->menuView()->list();
    ASSERT_EQ(legal->listNumberOfRowsInSection(list, 0), 3);
    const char* titles[] = {"WQUSettingTermsOfUse", "WQUSettingAcknowledgements", "WQUSettingRegulatory"};
    for (int32_t row = 0; row < 3; ++row) {
        auto item = pf::dynamicCast<GXMenuItem>(*legal->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, row)));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), text(titles[row]));
        EXPECT_TRUE(item->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    }

    // The counters are shared by the whole process and may already hold visits, so the test
    // remembers their values and compares differences.
    auto& stats = pf::AggregateDictionary::shared();
    const int64_t terms = stats.scalarValueForKey("com.zelto.vimmera.visit.terms");
    const int64_t acknowledgements = stats.scalarValueForKey("com.zelto.vimmera.visit.acknowledgements");
    for (int visit = 0; visit < 2; ++visit) {
        choose(0);
        auto* document = shown<GXScrollingTextControl>();
        ASSERT_TRUE(document);
        EXPECT_EQ(document->header()->title(), text("WQUSettingTermsOfUse"));
        ASSERT_TRUE(document->attributedString());
        EXPECT_NE(document->attributedString()->string().find("Terms of Use"), std::string::npos);
        EXPECT_EQ(legal->accessibilityLabel(), document->accessibilityLabel()) << "the reader reads the document";
        back();
        ASSERT_EQ(top(), legal.get());
    }
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.vimmera.visit.terms"), terms + 2);

    // Focus is back on the first row after the two visits, so one Down reaches the second. The
    // terms counter must stay at its two visits while this one rises.
    choose(1);
    auto* document = shown<GXScrollingTextControl>();
    ASSERT_TRUE(document && document->attributedString());
    EXPECT_NE(document->attributedString()->string().find("Acknowledgements"), std::string::npos);
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.vimmera.visit.acknowledgements"), acknowledgements + 1);
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.vimmera.visit.terms"), terms + 2);
}

TEST_F(LegalTest, ALocalisedDocumentIsPreferred) {
    // Both texts exist when the document is opened, so reading "Local" shows that the one in
    // en.lproj was chosen over the bundle's top-level file.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    ASSERT_TRUE(std::filesystem::exists(bundle + "/Legal.txt"));
    ASSERT_TRUE(pf::writeFileAtomically(bundle + "/en.lproj/Legal.txt", std::string_view("Local")));
    auto legal = pf::make<SettingsLegalController>();
    open(legal);
    choose(0);
    auto* document = shown<GXScrollingTextControl>();
    ASSERT_TRUE(document && document->attributedString());
    EXPECT_EQ(document->attributedString()->string(), "Local");
}

TEST_F(LegalTest, TheRegulatoryPictureOfTheBoard) {
    struct Case {
        const char* model;
        const char* image;
    };
    const Case cases[] = {{"K66ap", "Regulatory2"}, {"K66iap", "Regulatory3"}, {"J33ap", "Regulatory1"},
                          {"", "Regulatory1"}};
    // The board file changes between rounds within one process, so the name has to be worked out
    // from the file on each call. An empty model still yields a picture name, Regulatory1.
    for (const auto& c : cases) {
        writeBoard(c.model);
        EXPECT_EQ(SettingsLegalController::regulatoryImageName(), c.image) << c.model;
    }

    // The loop ended with an empty model, so the board is set again before the screen is opened.
    writeBoard("K66iap");
    auto legal = pf::make<SettingsLegalController>();
    open(legal);
    choose(2);
    auto* picture = shown<GXImageWithHeaderControl>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->header()->title(), text("WQUSettingRegulatory"));
    KRXImage* image = picture->imageControl()->image();
    ASSERT_TRUE(image) << "the placeholder picture is in the bundle";
    EXPECT_EQ(image->accessibilityLabel(), text("WQUSettingRegulatoryImageAX"));
    back();
    EXPECT_EQ(top(), legal.get());
}

}  // namespace
