/*
 * Puts five keyboards and a secure text field on one screen and writes it out as a PNG, once at
 * 720 lines and once at 1080. The resources go into the harness's bundle first, then the screen is
 * built and pushed, the keys are focused, and the picture is taken. The code checks that each
 * keyboard loads, that the log-in keyboard's focused key is "m" and that the file is written; the
 * look itself is for a person to judge.
 */
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardHex.h"
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"
#include "ui/textentry/GXKeyboardNumbers.h"
#include "ui/textentry/GXKeyboardRomanSearch.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "VimmeraBuildPaths.h"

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
    // The harness's bundle with the shipped layouts, the English tables and the placeholder art.
    const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
    // Without overwrite_existing the copy would throw on a file that is already in the bundle;
    // recursive brings the subfolders along.
    const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
    std::filesystem::copy(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle / "NewUI", overwrite);
    std::filesystem::copy(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings", bundle, overwrite);
    for (const auto& entry : std::filesystem::directory_iterator(VIMMERA_SOURCE_RESOURCES))
        if (entry.path().filename().string().rfind("GXKeyboard", 0) == 0)
            std::filesystem::copy_file(entry.path(), bundle / entry.path().filename(), overwrite);
    // The theme is shared by the whole program, so its cache is emptied once the new pictures are
    // in place and again at the end, before another test uses it.
    GXThemeInfo::sharedTheme()->purgeCache();
    // The layout is written for 720 lines and scaled by k: 1 at 720 and 1.5 at 1080, where the
    // view becomes 1920 by 1080.
    const double k = lines / 720.0;

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, 1280 * k, 720 * k});
    view->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));

    // Two rows, each keyboard at its natural size from the left.
    struct Shown {
        pf::Ref<GXKeyboard> keyboard;
        int row;
        const char* focused;
    };
    std::vector<Shown> shown = {
        {pf::make<GXKeyboardRomanLogIn>(), 0, "m"},
        {pf::make<GXKeyboardRomanSearch>(), 0, "q"},
        {pf::make<GXKeyboardJapaneseSquareHiragana>(), 1, "\xE3\x81\x95"},
        {pf::make<GXKeyboardNumbers>(), 1, "5"},
        {pf::make<GXKeyboardHex>(), 1, "C"},
    };
    std::vector<GXKeyboardControl*> controls;
    // The next free left edge of each row, indexed by Shown::row.
    double x[2] = {0, 0};
    for (auto& s : shown) {
        GXKeyboardControl* control = s.keyboard->keyboardControl();
        ASSERT_NE(control, nullptr) << s.keyboard->name();
        const pf::Size size = control->sizeThatFits({0, 0});
        // Row 0 is set against the high end of the y axis and row 1 starts at zero. At 720 lines a
        // keyboard 400 high in row 0 would get y = 320.
        const double y = s.row == 0 ? 720 * k - size.height : 0;
        control->setFrame({x[s.row], y, size.width, size.height});
        x[s.row] += size.width + 10 * k;
        view->addSubview(pf::Ref<GXControl>(control));
        controls.push_back(control);
    }

    auto field = pf::make<GXTextFieldControl>();
    // After the loop x[0] lies past the last keyboard of row 0, so the field and its label stand
    // beside the search keyboard.
    field->setFrame({x[0] + 20 * k, 560 * k, 300 * k, 40 * k});
    field->setUseSecureText(true);
    field->setShowCursor(true);
    field->setString("secret");
    auto label = GXTextControl::textControl();
    label->setTextWithAttributes("Password", GXTextAttributesForFontStyle(20 * float(k), 0, nullptr, 0, 3));
    label->setFrame({x[0] + 20 * k, 610 * k, 300 * k, 30 * k});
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

    // With an error code a failure to make the folder does not throw; the check on
    // writeScreenshot() is left to report the outcome.
    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    // The line count in the name keeps the two runs from overwriting each other's picture.
    std::string path = "test-artifacts/keyboards-gallery-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    GXThemeInfo::sharedTheme()->purgeCache();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, KeyboardsGallery, testing::Values(720, 1080));
