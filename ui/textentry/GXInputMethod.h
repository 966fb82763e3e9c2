#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class GXKeyboard;

// Which keyboards the text-entry control offers for a text-entry style, and a small buffer for
// input that is composed before it reaches the text. The control makes one by class name.
class GXInputMethod : public pf::Object {
public:
    GXInputMethod();
    // "GXRomanInputMethod", "GXJapaneseInputMethod" or "GXHexInputMethod"; null for any other.
    static pf::Ref<GXInputMethod> inputMethodWithClassName(const std::string& className);

    virtual std::string name() const { return "Common input method"; }
    virtual std::optional<std::string> isoLanguageCode() const { return std::nullopt; }

    // False (and nothing changes) for the current style; else whether the new list has keyboards.
    bool setTextEntryStyleDisplayTextEntryHistory(int32_t style, bool displayHistory);
    int32_t textEntryStyle() const { return _textEntryStyle; }
    std::vector<pf::Ref<GXKeyboard>> keyboards() const { return _keyboards; }
    pf::Ref<GXKeyboard> activeKeyboard() const { return _activeKeyboard.strongRef(); }
    void setActiveKeyboard(GXKeyboard* keyboard) { _activeKeyboard = pf::Weak<GXKeyboard>(keyboard); }
    bool includeHistoryKeyboard() const { return _includeHistoryKeyboard; }
    void setIncludeHistoryKeyboard(bool include);
    virtual bool usesCandidateDisplayForKeyboard(const GXKeyboard& keyboard) const;

    // The composition buffer.
    virtual bool inputText(const std::string* text);
    std::optional<std::string> mostRecentCharacter() const { return _mostRecentCandidateCharacter; }
    bool deleteText();
    void flushText();
    virtual std::optional<std::vector<std::string>> candidates() const { return std::nullopt; }
    const std::string& candidatesBuffer() const { return _candidatesBuffer; }

    // New keyboards for a style; null for a style the method does not serve.
    virtual std::optional<std::vector<pf::Ref<GXKeyboard>>> _keyboardsForTextEntryStyle(int32_t style);

protected:
    ~GXInputMethod() override;
    // The history keyboard for the current style, when one can be made.
    pf::Ref<GXKeyboard> makeHistoryKeyboard() const;

private:
    int32_t _textEntryStyle = 0;
    std::vector<pf::Ref<GXKeyboard>> _keyboards;
    bool _includeHistoryKeyboard = false;
    std::string _candidatesBuffer;
    std::optional<std::string> _mostRecentCandidateCharacter;
    pf::Weak<GXKeyboard> _activeKeyboard;
};
