// textentrydemo --style N [--type TEXT] [--secure] [--height 1080] [--png FILE]: runs the full-screen
// text-entry screen headless in a temporary box root, types TEXT by focusing and selecting each
// character's key (switching keyboards as needed), submits, and prints the field's text, the
// history saved and every message sent to a companion app's keyboard. Writes the screen before
// the submit as a PNG (textentrydemo.png unless told). Exit 1 when a character has no key.
#include "app/common/DemoBundleRoot.h"
#include "app/vimmera/UIHarness.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXInputMethod.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXRemotePromptNotifications.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "VimmeraBuildPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kClient = "textentrydemo";
constexpr const char* kBehavior = "demo";


// The name of the keyboard of the editor's input method that has a key for the character.
std::string keyboardWithKey(GXTextEntryControl& editor, const std::string& glyph) {
    for (const auto& keyboard : editor.inputMethod()->keyboards()) {
        (void)keyboard->keyboardControl();
        for (const auto* keys : {&keyboard->mainKeyControls(), &keyboard->actionKeyControls()})
            for (const auto& key : *keys)
                if (key->name() == glyph) return keyboard->name();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    int style = 2, height = 720;
    bool secure = false;
    std::string typed, png = "textentrydemo.png";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--style" && hasValue) style = std::atoi(argv[++i]);
        else if (arg == "--type" && hasValue) typed = argv[++i];
        else if (arg == "--height" && hasValue) height = std::atoi(argv[++i]);
        else if (arg == "--png" && hasValue) png = argv[++i];
        else if (arg == "--secure") secure = true;
        else {
            std::fprintf(stderr, "usage: textentrydemo --style N [--type TEXT] [--secure] [--height 1080] [--png FILE]\n");
            return 2;
        }
    }

    DemoBundleRoot root("textentrydemo", VIMMERA_BUILT_RESOURCES);
    if (!root.made()) return 2;
    int status = 0;
    {
        vimmera::UIHarness harness(root.options(height));
        GXTextEntryHistory::sharedInstance()->registerClient(kClient, {kBehavior}, std::nullopt);

        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXRemotePromptUpdateNotification, nullptr, nullptr,
            [](pf::Notification* n) { std::printf("remote: %s\n", n->userInfo().description().c_str()); });

        auto screen = GXTextEntryController::initWithTextEntryStyle(style);
        screen->setTitle("Text entry");
        screen->setShowUserEnteredText(!secure);
        screen->setTextEntryHistoryClientTextEntryBehavior(std::string(kClient), std::string(kBehavior));
        harness.pushController(screen);
        harness.settle();
        GXTextEntryControl& editor = *screen->editor();

        for (const std::string& character : pf::composedCharacterSequences(typed)) {
            const std::string glyph = character == " " ? "Space" : character;
            const std::string keyboard = keyboardWithKey(editor, glyph);
            if (keyboard.empty()) {
                std::fprintf(stderr, "textentrydemo: no key types \"%s\" in style %d\n", character.c_str(), style);
                status = 1;
                continue;
            }
            if (editor.activeKeyboard()->name() != keyboard) editor.switchToKeyboardNamedFocusOnKeyboardAfterSwitch(keyboard, true);
            harness.settle();
            (void)editor.setFocusToGlyphNamed(glyph);
            harness.press(kGXRemoteSelectButton);
        }
        harness.settle();
        std::string message;
        if (!harness.writeScreenshot(png, &message)) std::fprintf(stderr, "textentrydemo: %s\n", message.c_str());
        std::printf("text: %s\n", editor.textField()->stringValue().c_str());

        screen->setFocusToGlyphNamed("Done");
        harness.press(kGXRemoteSelectButton);
        auto saved = GXTextEntryHistory::sharedInstance()->historyForClients({kClient}, {kBehavior});
        std::string history;
        if (saved)
            for (const auto& entry : *saved) history += "[" + entry + "]";
        std::printf("history: %s\n", history.c_str());
        std::printf("png: %s\n", png.c_str());
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    return status;
}
