/*
 * Builds one screen with two text entry controls side by side, opens a popup keyboard on the first
 * with a remote press, shows the stored history in the second, and writes the screen as a PNG at
 * 720 and 1080 lines. The history has to be stored before the search control asks for it, and the
 * press has to wait until the screen is pushed and settled. The picture itself is not compared
 * with anything: the test checks the keyboard states before the shot and that the file is not
 * empty.
 */
#include "tests/ui/textentry/TextEntryFixture.h"

#include "platform/graphics/Image.h"
#include "ui/core/theme/GXColors.h"
#include "ui/textentry/GXKeyboardHistory.h"

#include <gtest/gtest.h>

namespace {

using namespace textentrytest;

// What a person looks at before merging: a log-in editor with a popup keyboard open over "e", and
// a search editor showing "Recent" with three entries, at both screen sizes.
class GXTextEntryGallery : public TextEntryTest, public testing::WithParamInterface<int> {
protected:
    int lines() const override { return GetParam(); }
};

TEST_P(GXTextEntryGallery, APopupKeyboardAndTheRecentTab) {
    // Origins are written for 720 lines and scaled. At 1080 lines k is 1.5, so the search editor's
    // origin {660, 20} becomes {990, 30}.
    const double k = lines() / 720.0;
    const std::string client = historyClient();
    for (const char* entry : {"www.example.org", "news", "weather tomorrow"})
        GXTextEntryHistory::sharedInstance()->setHistoryItem(entry, {client}, {"search"});

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, 1280 * k, 720 * k});
    view->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));

    auto logIn = GXTextEntryControl::initWithTextEntryStyle(2);
    logIn->setInitialText(std::string("www.exampl"));
    auto search = GXTextEntryControl::initWithTextEntryStyle(6);
    search->setTextFieldLabel(std::string("Search"));
    search->displayTextEntryHistoryForClientsTextEntryBehaviors({client}, {"search"});
    // Given no size to fit, each control answers with its own, which is used without the factor k.
    const pf::Size a = logIn->sizeThatFits({0, 0}), b = search->sizeThatFits({0, 0});
    logIn->setFrame({40 * k, 20 * k, a.width, a.height});
    search->setFrame({660 * k, 20 * k, b.width, b.height});
    view->addSubview(logIn);
    view->addSubview(search);
    view->setDefaultFocus(logIn.get());
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();

    // The false keeps focus off the switched keyboard; the context menu press below has to reach
    // the log-in editor.
    search->switchToKeyboardNamedFocusOnKeyboardAfterSwitch(std::string("Keyboard History"), false);
    ASSERT_TRUE(search->isRecentsActive());
    ASSERT_TRUE(logIn->setFocusToGlyphNamed("e"));
    ui().press(kGXRemoteContextMenu);
    ASSERT_TRUE(logIn->isPopupKeyboardActive());
    ui().settle();

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    const std::string path = "test-artifacts/text-entry-" + std::to_string(lines()) + ".png";
    std::string message;
    ASSERT_TRUE(ui().writeScreenshot(path, &message)) << message;
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

INSTANTIATE_TEST_SUITE_P(TextEntry, GXTextEntryGallery, testing::Values(720, 1080),
                         [](const testing::TestParamInfo<int>& info) { return "h" + std::to_string(info.param); });

}  // namespace
