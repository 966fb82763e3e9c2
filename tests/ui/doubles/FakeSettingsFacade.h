#pragma once

#include "settings/store/KRXSettingsFacadeInterface.h"

#include <functional>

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

    std::string displayHeight = "1080";
    bool internalBuild = false;
    std::function<void(bool)> soundsWriter;
};
