#include "platform/foundation/Bundle.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controllers/GXViewController.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardHex.h"
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"
#include "ui/textentry/GXKeyboardNumbers.h"
#include "ui/textentry/GXKeyboardRomanSearch.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// What a person looks at before merging: the log-in, search, numbers, hexadecimal and kana
// keyboards, each with a focused key, and a secure field, at both screen sizes.
class KeyboardsGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(KeyboardsGallery, TheKeyboardsAndASecureField) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    GXThemeInfo::sharedTheme()->purgeCache();
    const double k = lines / 720.0;

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, 1280 * k, 720 * k});
    view->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));

    struct Shown {
        pf::Ref<GXKeyboard> keyboard;
        pf::Rect frame;
        const char* focused;
    };
    std::vector<Shown> shown = {
        {pf::make<GXKeyboardRomanLogIn>(), {20, 250, 400, 440}, "m"},
        {pf::make<GXKeyboardRomanSearch>(), {440, 300, 428, 400}, "q"},
        {pf::make<GXKeyboardJapaneseSquareHiragana>(), {860, 330, 420, 360}, "\xE3\x81\x95"},
        {pf::make<GXKeyboardNumbers>(), {40, 10, 353, 230}, "5"},
        {pf::make<GXKeyboardHex>(), {420, 20, 458, 207}, "C"},
    };
    std::vector<GXKeyboardControl*> controls;
    for (auto& s : shown) {
        GXKeyboardControl* control = s.keyboard->keyboardControl();
        ASSERT_NE(control, nullptr) << s.keyboard->name();
        control->setFrame({s.frame.origin.x * k, s.frame.origin.y * k, s.frame.size.width * k, s.frame.size.height * k});
        view->addSubview(pf::Ref<GXControl>(control));
        controls.push_back(control);
    }

    auto field = pf::make<GXTextFieldControl>();
    field->setFrame({900 * k, 100 * k, 340 * k, 40 * k});
    field->setUseSecureText(true);
    field->setShowCursor(true);
    field->setString("secret");
    auto label = GXTextControl::textControl();
    label->setTextWithAttributes("Password", GXTextAttributesForFontStyle(20 * float(k), 0, nullptr, 0, 3));
    label->setFrame({900 * k, 150 * k, 340 * k, 30 * k});
    view->addSubview(field);
    view->addSubview(label);
    view->setDefaultFocus(controls[0]);

    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // Each keyboard remembers its key; the window's focus, and so the cursor, is on the log-in one.
    for (size_t i = 0; i < shown.size(); ++i) (void)controls[i]->setFocusToGlyphNamed(shown[i].focused);
    ui().settle();
    ASSERT_NE(controls[0]->focusedKeyControl(), nullptr);
    EXPECT_EQ(controls[0]->focusedKeyControl()->name(), "m");

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/keyboards-gallery-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    pf::Bundle::setMainBundlePath("");
    GXThemeInfo::sharedTheme()->purgeCache();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, KeyboardsGallery, testing::Values(720, 1080));
