#pragma once

#include "tests/ui/textentry/TextEntryFixture.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <string>

namespace searchtest {

// The search screens on the harness with the shipped keyboards, strings and pictures.
class SearchTest : public textentrytest::TextEntryTest {
protected:
    void SetUp() override {
        textentrytest::TextEntryTest::SetUp();
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    }
    void TearDown() override {
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
        textentrytest::TextEntryTest::TearDown();
    }
};

// Typed on the editor's keys, one character at a time.
inline void type(GXTextEntryControl& editor, const std::string& text) {
    for (char c : text) editor._inputActionAppendText(pf::Value::dictionary({{kGXAppendTextParameterKey, std::string(1, c)}}));
}

inline void erase(GXTextEntryControl& editor, int count = 1) {
    for (int i = 0; i < count; ++i) editor._inputActionDeleteText(pf::Value::dictionary());
}

inline std::string fieldText(const GXTextEntryControl& editor) {
    return editor.textField() ? editor.textField()->stringValue() : std::string();
}

inline const GXControl* findNamed(const GXControl& control, const std::string& name) {
    if (control.name() == name) return &control;
    for (const auto& child : control.subviews())
        if (const GXControl* found = findNamed(*child, name)) return found;
    return nullptr;
}

// Whether the keyboard's spinner shows.
inline bool spinning(const GXTextEntryControl& editor) {
    const GXControl* spinner = findNamed(editor, "spinner");
    return spinner && !spinner->isHidden();
}

// An editor that asks for a fixed size.
class FixedSizeEditor final : public GXTextEntryControl {
public:
    explicit FixedSizeEditor(pf::Size size) : size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return size;}
    pf::Size size;
};

// A control that asks for a fixed size.
class FixedSizeControl final : public GXControl {
public:
    explicit FixedSizeControl(pf::Size size) : size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    pf::Size size;
};

}  // namespace searchtest
