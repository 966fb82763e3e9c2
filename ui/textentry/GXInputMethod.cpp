/*
 * Keeps the keyboards for one text-entry style and a buffer of composed input. A change of style
 * rebuilds the list through the virtual _keyboardsForTextEntryStyle, which offers nothing in this
 * base class. inputText appends to the buffer; deleteText drops the last character sequence and
 * feeds the rest back through inputText.
 */
#include "ui/textentry/GXInputMethod.h"

#include "platform/base/Strings.h"
#include "ui/textentry/GXHexInputMethod.h"
#include "ui/textentry/GXJapaneseInputMethod.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXRomanInputMethod.h"

#include <algorithm>
#include <functional>
#include <map>

GXInputMethod::GXInputMethod() = default;
GXInputMethod::~GXInputMethod() = default;

pf::Ref<GXInputMethod> GXInputMethod::inputMethodWithClassName(const std::string& className) {
    static const std::map<std::string, std::function<pf::Ref<GXInputMethod>()>> kRegistry = {
        {"GXRomanInputMethod", [] { return pf::Ref<GXInputMethod>(pf::make<GXRomanInputMethod>()); }},
        {"GXJapaneseInputMethod", [] { return pf::Ref<GXInputMethod>(pf::make<GXJapaneseInputMethod>()); }},
        {"GXHexInputMethod", [] { return pf::Ref<GXInputMethod>(pf::make<GXHexInputMethod>()); }},
    };
    auto found = kRegistry.find(className);
    return found == kRegistry.end() ? nullptr : found->second();
}

bool GXInputMethod::setTextEntryStyleDisplayTextEntryHistory(int32_t style, bool displayHistory) {
    // The style starts at 0, so asking a new object for style 0 answers false and builds nothing.
    // With an unchanged style, displayHistory is ignored as well.
    if (style == _textEntryStyle) return false;
    _keyboards.clear();
    // Style and flag are stored before the hook runs, because an override can read them and
    // makeHistoryKeyboard works from the stored style.
    _textEntryStyle = style;
    _includeHistoryKeyboard = displayHistory;
    _keyboards = _keyboardsForTextEntryStyle(style).value_or(std::vector<pf::Ref<GXKeyboard>>());
    return !_keyboards.empty();
}

pf::Ref<GXKeyboard> GXInputMethod::makeHistoryKeyboard() const {
    return GXKeyboardHistory::initWithTextEntryStyle(_textEntryStyle);
}

void GXInputMethod::setIncludeHistoryKeyboard(bool include) {
    // Without this return, a repeated call with true would append a second history keyboard.
    if (include == _includeHistoryKeyboard) return;
    _includeHistoryKeyboard = include;
    if (include) {
        if (pf::Ref<GXKeyboard> history = makeHistoryKeyboard()) _keyboards.push_back(history);
        return;
    }
    auto found = std::find_if(_keyboards.begin(), _keyboards.end(),
                              [](const pf::Ref<GXKeyboard>& keyboard) { return dynamic_cast<GXKeyboardHistory*>(keyboard.get()); });
    if (found != _keyboards.end()) _keyboards.erase(found);
}

bool GXInputMethod::usesCandidateDisplayForKeyboard(const GXKeyboard&) const { return true; }

bool GXInputMethod::inputText(const std::string* text) {
    if (!text) return false;
    const std::vector<std::string> sequences = pf::composedCharacterSequences(*text);
    _mostRecentCandidateCharacter = sequences.empty() ? std::optional<std::string>() : sequences.back();
    _candidatesBuffer += *text;
    return true;
}

bool GXInputMethod::deleteText() {
    if (_candidatesBuffer.empty()) return false;
    // Deletion goes by character sequence, not by byte: from "ab" the "b" goes and "a" is fed
    // back.
    std::vector<std::string> sequences = pf::composedCharacterSequences(_candidatesBuffer);
    if (!sequences.empty()) sequences.pop_back();
    std::string remaining;
    for (const auto& sequence : sequences) remaining += sequence;
    if (remaining.empty()) {
        flushText();
        return true;
    }
    // inputText appends, so the buffer must be emptied first; otherwise deleting from "ab" would
    // leave "aba".
    _candidatesBuffer.clear();
    (void)inputText(&remaining);  // Always takes a text; it sets the most recent character anew.
    return true;
}

void GXInputMethod::flushText() {
    _candidatesBuffer.clear();
    _mostRecentCandidateCharacter.reset();
}

std::optional<std::vector<pf::Ref<GXKeyboard>>> GXInputMethod::_keyboardsForTextEntryStyle(int32_t) {
    return std::nullopt;
}
