#include "system/softwareupdate/KRXSWUProgressView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

class SWUProgressViewTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<KRXSWUProgressView> show(bool flag) {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);  // the shipped logo
        auto view = pf::make<KRXSWUProgressView>(flag);
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        return view;
    }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SWUProgressViewTest, TheLogoBarAndTextAreLaidOutAroundTheCentre) {
    auto view = show(false);
    ASSERT_TRUE(view->imageControl()->image());
    EXPECT_EQ(view->imageControl()->frame(), pf::Rect(540, 302.8, 200, 100));
    pf::Rect bar = view->progressBar()->frame();
    EXPECT_DOUBLE_EQ(bar.origin.x, 512);
    EXPECT_DOUBLE_EQ(bar.size.width, 256);
    EXPECT_NEAR(bar.origin.y + bar.size.height, 302.8, 1e-9);  // the bar's top meets the logo
    pf::Rect text = view->textControl()->frame();
    EXPECT_NEAR(text.origin.y + text.size.height, bar.origin.y - 0.028 * 720, 1e-9);
    EXPECT_NEAR(text.origin.x + text.size.width / 2, 640, 1e-9);
    EXPECT_EQ(view->textControl()->text(), "SWUpdateNoUnplugWarningText");
    // Without the flag no picture is ever written.
    EXPECT_EQ(view->secondaryProgressImagePath(), "");
    EXPECT_FALSE(pf::fileExists(KRXSWUProgressView::secondaryProgressImageFilePath()));
}

TEST_F(SWUProgressViewTest, TheSecondWarningIsRenderedAsATGAOfItsOwnWidth) {
    auto view = show(true);
    std::string path = view->secondaryProgressImagePath();
    ASSERT_EQ(path, KRXSWUProgressView::secondaryProgressImageFilePath());
    std::string tga = readAll(path);
    ASSERT_GE(tga.size(), 18u);
    auto word = [&](size_t at) { return int(uint8_t(tga[at])) | int(uint8_t(tga[at + 1])) << 8; };
    EXPECT_EQ(tga[2], 2);    // uncompressed true colour
    EXPECT_EQ(tga[16], 32);  // with alpha
    auto second = GXTextControl::textControl();
    second->setTextWithAttributes("SWUpdateNoUnplug2WarningText", GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
    EXPECT_EQ(word(12), int(second->renderedSizeWithMaxSize({0.66 * 1280, 302.8}).width));
    EXPECT_EQ(word(14), 222);  // 302.8 - 80.64, truncated
    EXPECT_EQ(tga.size(), 18u + size_t(word(12)) * 222 * 4);
    bool someInk = false;
    for (size_t i = 18 + 3; i < tga.size(); i += 4) someInk = someInk || tga[i] != 0;
    EXPECT_TRUE(someInk) << "the text was drawn";

    // A later failure keeps the earlier picture's path.
    ASSERT_TRUE(pf::removeItem(path));
    ASSERT_TRUE(pf::createDirectory(path, false));  // a folder where the file goes: the write fails
    view->layoutSubcontrols();
    EXPECT_EQ(view->secondaryProgressImagePath(), path);
}

TEST_F(SWUProgressViewTest, ProgressNeverMovesBackAndIsAnnouncedEveryTenPercent) {
    auto view = show(false);
    GXAXSetScreenReaderEnabled(true);
    int announcements = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAXFocusContextDidChangeNotification, nullptr, nullptr, [&](pf::Notification*) { ++announcements; });
    EXPECT_EQ(view->accessibilityLabel(), "SWUpdateNoUnplugWarningText, SWUpdateAXPhase2Text");
    view->setPercentComplete(9.5);
    EXPECT_EQ(announcements, 0);
    view->setPercentComplete(40);
    EXPECT_EQ(announcements, 1);
    view->setPercentComplete(30);
    EXPECT_FLOAT_EQ(view->progressBar()->percentage(), 40);
    view->setPercentComplete(49.9f);
    EXPECT_EQ(announcements, 1);
    view->setPercentComplete(50);
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(view->accessibilityLabel(), "SWUpdateAXProgressText");
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    GXAXSetScreenReaderEnabled(false);
}

}  // namespace
