#pragma once

#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <functional>
#include <set>

// A settings facade with fixed answers; installed for its lifetime.
class FakeSettingsFacade final : public KRXSettingsFacadeInterface {
public:
    FakeSettingsFacade() { setShared(this); }
    ~FakeSettingsFacade() override { setShared(nullptr); }

    std::string resourceDisplayHeight() override { return displayHeight; }
    void setUISoundsEnabled(bool enabled) override {
        if (soundsWriter) soundsWriter(enabled);
    }
    bool runningAnInternalBuild() override { return internalBuild; }
    std::optional<pf::Value> keyboardLanguageKeys() override { return keyboardLanguages; }
    bool keyboardLanguageEnabled(const std::string& key) override { return enabledKeyboardLanguages.count(key) > 0; }
    std::optional<std::string> lastUsedKeyboardLanguage() override { return lastUsedLanguage; }
    void setLastUsedKeyboardLanguage(const std::optional<std::string>& key) override { lastUsedLanguage = key; }
    bool preferVideoDescriptions() override { return videoDescriptions; }
    void setPreferVideoDescriptions(bool prefer) override { videoDescriptions = prefer; }

    std::string displayHeight = "1080";
    bool internalBuild = false;
    std::function<void(bool)> soundsWriter;
    std::optional<pf::Value> keyboardLanguages;
    std::set<std::string> enabledKeyboardLanguages;
    std::optional<std::string> lastUsedLanguage;
    bool videoDescriptions = false;
};
