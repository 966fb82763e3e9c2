// keyboarddump NAME [--height 1080]: builds the keyboard layout of that class from the build's
// resource folder on a headless screen and prints each key (glyph name and type, frame, edge
// markers, action dictionary) and the characters it types. Exit 1 when it builds no keys.
#include "app/vimmera/UIHarness.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Bundle.h"
#include "ui/controllers/GXViewController.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardHex.h"
#include "ui/textentry/GXKeyboardJapaneseRomanSymbols.h"
#include "ui/textentry/GXKeyboardJapaneseSquareHiragana.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXKeyboardNumbers.h"
#include "ui/textentry/GXKeyboardRomanLogInSymbols.h"
#include "ui/textentry/GXKeyboardRomanLogInUpperCase.h"
#include "ui/textentry/GXKeyboardRomanSearchSymbols.h"
#include "ui/textentry/GXKeyboardRomanSearchUpperCase.h"
#include "VimmeraBuildPaths.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// The table holds factories and is built once; just the layout asked for is constructed. The match
// is exact and case-sensitive, and an unknown name gives null, which main reports with exit status
// 2.
pf::Ref<GXKeyboard> keyboardNamed(const std::string& name) {
    static const std::map<std::string, std::function<pf::Ref<GXKeyboard>()>> kLayouts = {
        {"GXKeyboardRomanLogIn", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanLogIn>()); }},
        {"GXKeyboardRomanLogInUpperCase", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanLogInUpperCase>()); }},
        {"GXKeyboardRomanLogInSymbols", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanLogInSymbols>()); }},
        {"GXKeyboardRomanSearch", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanSearch>()); }},
        {"GXKeyboardRomanSearchUpperCase", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanSearchUpperCase>()); }},
        {"GXKeyboardRomanSearchSymbols", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanSearchSymbols>()); }},
        {"GXKeyboardNumbers", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardNumbers>()); }},
        {"GXKeyboardHex", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardHex>()); }},
        {"GXKeyboardRomanSquare", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardRomanSquare>()); }},
        {"GXKeyboardJapaneseRomanSquare", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardJapaneseRomanSquare>()); }},
        {"GXKeyboardJapaneseRomanSymbols", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardJapaneseRomanSymbols>()); }},
        {"GXKeyboardJapaneseSquareHiragana", [] { return pf::Ref<GXKeyboard>(pf::make<GXKeyboardJapaneseSquareHiragana>()); }},
    };
    auto found = kLayouts.find(name);
    return found == kLayouts.end() ? nullptr : found->second();
}

void printKey(GXKeyboard& keyboard, GXKeyboardActionControl& key, GXControl& root) {
    GXControl* wrapped = key.wrappedControl();
    // A key that wraps no control is still printed, with the type "none".
    const std::string type = wrapped ? wrapped->valueForKey(kGXGlyphTypeKey).stringValue() : std::string("none");
    // A key's frame is relative to its own parent. Converting to the root view puts keys from
    // different containers in one coordinate system, which needs the keyboard to be under that
    // root already. A key without a parent prints (0, 0).
    const pf::Point origin = key.superview() ? key.superview()->convertPointToControl(key.frame().origin, &root) : pf::Point();
    std::string edges;
    for (const char* marker : {kGXTopEdgeKey, kGXLeftEdgeKey, kGXRightEdgeKey, kGXBottomEdgeKey}) {
        // Markers are read in a fixed order, top, left, right, bottom, and empty ones are skipped.
        // A key with two of them prints both with ", " between; a key with none prints [].
        const std::string edge = key.valueForKey(marker).stringValue();
        if (!edge.empty()) edges += (edges.empty() ? "" : ", ") + edge;
    }
    std::printf("%-26s %-20s (%g, %g, %g, %g) [%s] %s\n", key.name().c_str(), type.c_str(), origin.x, origin.y,
                key.frame().size.width, key.frame().size.height, edges.c_str(),
                keyboard.actionDictionaryForKeyControl(key).description().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyboarddump NAME [--height 1080]\n");
        return 2;
    }
    const std::string name = argv[1];
    int height = 720;
    // A --height in the last place has no value and is ignored. Values other than 1080 give the
    // 720 screen.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--height") == 0) height = std::atoi(argv[i + 1]);
    vimmera::UIHarness::Options options;
    options.height = height == 1080 ? 1080 : 720;
    options.width = height == 1080 ? 1920 : 1280;
    vimmera::UIHarness harness(options);
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);

    pf::Ref<GXKeyboard> keyboard = keyboardNamed(name);
    // Two failures are kept apart: a name not in the table exits with 2, a known layout that has
    // no key control with 1.
    if (!keyboard) {
        std::fprintf(stderr, "keyboarddump: no layout named %s\n", name.c_str());
        return 2;
    }
    GXKeyboardControl* control = keyboard->keyboardControl();
    if (!control) {
        std::fprintf(stderr, "keyboarddump: %s builds no keys\n", name.c_str());
        return 1;
    }
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, double(options.width), double(options.height)});
    pf::Rect frame = keyboard->keyboardControlFrame();
    // A zero width means the layout gives no frame of its own. The control then gets its fitting
    // size at the origin, because the printed frames depend on the keyboard having been laid out
    // at a real size.
    if (frame.size.width == 0) frame = {0, 0, control->sizeThatFits({0, 0}).width, control->sizeThatFits({0, 0}).height};
    control->setFrame(frame);
    // Has to come before printKey, which converts each key's origin to this view.
    view->addSubview(pf::Ref<GXControl>(control));
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    harness.pushController(screen);
    // Lets layout finish, so that the frames printed below are final.
    harness.settle();

    std::printf("%s \"%s\": %zu main keys, %zu action keys\n", name.c_str(), keyboard->name().c_str(),
                keyboard->mainKeyControls().size(), keyboard->actionKeyControls().size());
    // Main keys come first and action keys after them, in the same format; the counts in the
    // heading tell where the second group starts.
    for (const auto& key : keyboard->mainKeyControls()) printKey(*keyboard, *key, *view);
    for (const auto& key : keyboard->actionKeyControls()) printKey(*keyboard, *key, *view);
    std::string characters;
    // Brackets around each entry keep a space or an entry of several characters readable, as in
    // "[a][ ]".
    for (const auto& character : keyboard->keyboardCharacterSet()) characters += "[" + character + "]";
    std::printf("characters: %s\n", characters.c_str());
    pf::Bundle::setMainBundlePath("");
    return 0;
}
