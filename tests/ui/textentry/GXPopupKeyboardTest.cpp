#include "tests/ui/textentry/TextEntryFixture.h"

#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDropShadowControl.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXKeyboardRomanLogIn.h"
#include "ui/textentry/GXPopupKeyboardControl.h"
#include "ui/textentry/GXPopupKeyboardWithDeleteButton.h"

#include <gmock/gmock.h>

namespace {

using namespace textentrytest;

pf::Value characterGlyph(const std::string& name) {
    return pf::Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter},
                                  {kGXGlyphNameKey, name},
                                  {kGXGlyphValueKey, name},
                                  {kGXGlyphAttributesKey, pf::Value::dictionary({{"GXFontPoints", 28}, {"GXTextAlignmentKey", 2}})}});
}

std::vector<std::string> namesOf(GXControl* row) {
    std::vector<std::string> names;
    for (const auto& key : row->subviews()) names.push_back(key->name());
    return names;
}

using GXPopupKeyboardTest = TextEntryTest;

TEST_F(GXPopupKeyboardTest, AHeldLetterGetsItsVariantsBehindTheDeleteKeyOverItsCursor) {
    auto control = GXTextEntryControl::initWithTextEntryStyle(2);
    GXKeyboard& keyboard = *control->activeKeyboard();
    pf::Ref<GXControl> e = keyboard._controlForData(characterGlyph("e"));
    auto* key = dynamic_cast<GXKeyboardActionControl*>(e.get());
    ASSERT_NE(key, nullptr);
    key->setCharacterControlSize(KRXNormFromSize({42, 42}, kKRXReferenceResolution720));
    key->setFrame({100, 200, 60, 42});
    control->addSubview(e);
    ASSERT_EQ(key->focusCursorFrame().size.width, 42);

    pf::Ref<GXKeyboard> popup = keyboard.popupKeyboardForKeyControlTextEntryControl(*key, control.get());
    ASSERT_NE(popup, nullptr);
    GXKeyboardControl* popupControl = popup->keyboardControl();
    ASSERT_NE(popupControl, nullptr);
    GXControl* row = popupControl->mainKeysContainer();
    EXPECT_EQ(namesOf(row), (std::vector<std::string>{"Back", "\xC3\xA8", "\xC3\xA9", "\xC3\xAA", "\xC3\xAB"}));
    EXPECT_EQ(row->sizeThatFits({0, 0}), (pf::Size{295, 42}));
    EXPECT_EQ(popupControl->sizeThatFits({0, 0}), (pf::Size{295, 70}));
    EXPECT_EQ(keyboard.frameForPopupKeyboardControlBaseKeyControl(*popupControl, *key), (pf::Rect{38, 186, 295, 70}));
    const double xs[] = {14, 71, 127, 183, 239};
    for (size_t i = 0; i < 5; ++i) {
        const pf::Rect frame = row->subviews()[i]->frame();
        EXPECT_EQ(frame.origin.x, xs[i]) << i;
        EXPECT_EQ(frame.origin.y, 16) << i;
        EXPECT_EQ(frame.size, i == 0 ? (pf::Size{43, 43}) : (pf::Size{42, 42})) << i;
    }
    // The first letter stands over the held key's cursor.
    EXPECT_EQ(38 + row->subviews()[1]->frame().origin.x, 109);
    EXPECT_EQ(popupControl->defaultKeyControl(), row->subviews()[1].get());
    EXPECT_FALSE(popupControl->setFocusedPoint({5, 0}));
    EXPECT_FALSE(popupControl->setFocusedPoint({1, 1}));
}

TEST_F(GXPopupKeyboardTest, KeysWithoutVariantsOrWithoutPopups) {
    auto control = GXTextEntryControl::initWithTextEntryStyle(2);
    GXKeyboard& keyboard = *control->activeKeyboard();
    // A character the popup file does not list: delete and the character again.
    pf::Ref<GXControl> q = keyboard._controlForData(characterGlyph("q"));
    pf::Ref<GXKeyboard> popup = keyboard.popupKeyboardForKeyControlTextEntryControl(*q, control.get());
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->keyboardControl(), nullptr);
    EXPECT_EQ(namesOf(popup->keyboardControl()->mainKeysContainer()), (std::vector<std::string>{"Back", "q"}));

    // Named keys: no popup at all, or one without keys (and so without a control).
    for (const char* name : {"Space", "Back", "Clear"}) {
        GXControl* named = nullptr;
        for (const auto& k : keyboard.actionKeyControls())
            if (k->name() == name) named = k.get();
        for (const auto& k : keyboard.mainKeyControls())
            if (k->name() == name) named = k.get();
        if (!named) continue;
        EXPECT_EQ(keyboard.popupKeyboardForKeyControlTextEntryControl(*named, control.get()), nullptr) << name;
    }
    for (const auto& k : keyboard.actionKeyControls()) {
        if (k->name() != "Done") continue;
        pf::Ref<GXKeyboard> done = keyboard.popupKeyboardForKeyControlTextEntryControl(*k, control.get());
        EXPECT_TRUE(!done || !done->keyboardControl());
    }
    auto plain = GXControl::control();
    EXPECT_EQ(keyboard.popupKeyboardForKeyControlTextEntryControl(*plain, control.get()), nullptr);
}

// The log-in keys with a popup file of the test's own.
class OwnPopupsKeyboard final : public GXKeyboardRomanLogIn {
public:
    std::string _popupKeyboardDataFileName() const override { return "OwnPopups"; }
};

TEST_F(GXPopupKeyboardTest, AnEntryWithoutGlyphsLeavesTheDeleteKeyAloneAndFocused) {
    const pf::Value file = pf::Value::dictionary(
        {{kGXKeyDataChunksIndexKey, pf::Value::array({"z"})},
         {kGXKeyDataChunksKey, pf::Value::array({pf::Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, ""}})})}});
    ASSERT_TRUE(pf::writePropertyListToFile(file, (bundle() / "OwnPopups.plist").string(), pf::PropertyListFormat::XML));
    auto control = GXTextEntryControl::initWithTextEntryStyle(2);
    auto keyboard = pf::make<OwnPopupsKeyboard>();
    keyboard->setTextEntryControl(control.get());
    pf::Ref<GXControl> z = keyboard->_controlForData(characterGlyph("z"));
    pf::Ref<GXKeyboard> popup = keyboard->popupKeyboardForKeyControlTextEntryControl(*z, control.get());
    ASSERT_NE(popup, nullptr);
    GXKeyboardControl* popupControl = popup->keyboardControl();
    ASSERT_NE(popupControl, nullptr);
    EXPECT_EQ(namesOf(popupControl->mainKeysContainer()), std::vector<std::string>{"Back"});
    EXPECT_EQ(popupControl->defaultKeyControl(), popupControl->mainKeysContainer()->subviews().front().get());
}

TEST_F(GXPopupKeyboardTest, TheContextMenuButtonOpensAndMenuClosesThePopup) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    ASSERT_TRUE(control.setFocusToGlyphNamed("e"));
    const pf::Point focus = control.keyboardFocus();
    EXPECT_EQ(soundsDuring([&] { ui().press(kGXRemoteContextMenu); }), (std::vector<int32_t>{11}));
    ASSERT_TRUE(control.isPopupKeyboardActive());
    EXPECT_EQ(control.keyboardControl()->alpha(), 0.5);
    ASSERT_NE(control.firstControlNamed("shadow"), nullptr);
    EXPECT_EQ(ui().focusedControl()->name(), "\xC3\xA8");
    // A second request while one is open.
    EXPECT_EQ(soundsDuring([&] { ui().press(kGXRemoteContextMenu); }), (std::vector<int32_t>{18}));

    // Choosing a variant appends it and closes the popup; the focus returns to the held key.
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(text(), "\xC3\xA8");
    EXPECT_FALSE(control.isPopupKeyboardActive());
    EXPECT_EQ(control.keyboardControl()->alpha(), 1.0);
    EXPECT_EQ(control.keyboardFocus(), focus);

    // Menu closes an open popup without leaving the screen.
    ui().press(kGXRemoteContextMenu);
    ASSERT_TRUE(control.isPopupKeyboardActive());
    const size_t screens = ui().controllerStack().size();
    ui().press(kGXRemoteMenuButton);
    EXPECT_FALSE(control.isPopupKeyboardActive());
    EXPECT_EQ(ui().controllerStack().size(), screens);
    EXPECT_EQ(control.firstControlNamed("shadow"), nullptr);

    // Keys without popups: image and named keys refuse with sound 18.
    ASSERT_TRUE(control.setFocusToGlyphNamed("Space"));
    EXPECT_EQ(soundsDuring([&] { ui().press(kGXRemoteContextMenu); }), (std::vector<int32_t>{18}));
    EXPECT_FALSE(control.isPopupKeyboardActive());
}

TEST_F(GXPopupKeyboardTest, LeftFromTheFirstVariantDeletesAndTheDeleteKeyStaysOpen) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    control.setInitialText(std::string("abc"));
    ASSERT_TRUE(control.setFocusToGlyphNamed("e"));
    ui().press(kGXRemoteContextMenu);
    ASSERT_TRUE(control.isPopupKeyboardActive());
    ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteLeftButton, kGXEventValueButtonDown));
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(ui().focusedControl()->name(), "Back");
    // Held, Left keeps deleting from the delete key.
    ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteLeftButton, kGXEventValueRepeat));
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(ui().focusedControl()->name(), "Back");
    // Choosing delete keeps the popup open.
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(control.isPopupKeyboardActive());
    // Releasing Left on the delete key goes back to the first variant.
    ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteLeftButton, kGXEventValueButtonUp));
    EXPECT_EQ(ui().focusedControl()->name(), "\xC3\xA8");
    // A held Right does not run off the end.
    for (int i = 0; i < 6; ++i) ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueRepeat));
    EXPECT_EQ(ui().focusedControl()->name(), "\xC3\xAB");
    EXPECT_TRUE(control.isPopupKeyboardAtRightmostControl());
}

TEST_F(GXPopupKeyboardTest, AVariantOfAHeldHardwareKeyReplacesTheTypedLetter) {
    auto& control = show(GXTextEntryControl::initWithTextEntryStyle(2));
    ui().typeText("e");
    ASSERT_EQ(text(), "e");
    ui().postEvent(heldKey("e"));
    ASSERT_TRUE(control.isPopupKeyboardActive());
    EXPECT_EQ(control.keyboardControl()->alpha(), 0.5);
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(text(), "\xC3\xA9");
    EXPECT_FALSE(control.isPopupKeyboardActive());
    // Later on-screen typing removes nothing.
    control.invokeInputActionWithDictionary(
        pf::Value::dictionary({{kGXInputActionKey, "_inputActionAppendText:"}, {kGXAppendTextParameterKey, "x"}}));
    EXPECT_EQ(text(), "\xC3\xA9x");

    // After a delete from the popup, a chosen variant removes nothing more.
    ui().typeText("e");
    ui().postEvent(heldKey("e"));
    ASSERT_TRUE(control.isPopupKeyboardActive());
    ui().press(kGXRemoteLeftButton);  // deletes the typed "e", back on the first variant when let go
    EXPECT_EQ(text(), "\xC3\xA9x");
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(text(), "\xC3\xA9x\xC3\xA8");

    // Hardware typing while a held-key popup is open types and closes it.
    ui().typeText("o");
    ui().postEvent(heldKey("o"));
    ASSERT_TRUE(control.isPopupKeyboardActive());
    ui().postEvent(typedKey("k"));
    EXPECT_EQ(text(), "\xC3\xA9x\xC3\xA8ok");
    EXPECT_FALSE(control.isPopupKeyboardActive());
}

}  // namespace
