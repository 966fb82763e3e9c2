#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

class GXController;

// Makes the caption style editor for one caption-style profile, titled with the style's name.
// The accessibility screens install their maker with setShared() at start-up; while none is, the
// caption style lists cannot open a style and refuse with the limit sound.
class SettingsCaptionStyleEditorMaker {
public:
    virtual ~SettingsCaptionStyleEditorMaker() = default;
    virtual pf::Ref<GXController> makeEditStyleController(const std::string& title, const std::string& profileID) = 0;

    // Not owned.
    static SettingsCaptionStyleEditorMaker* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(SettingsCaptionStyleEditorMaker* maker) { slot().store(maker, std::memory_order_release); }

private:
    static std::atomic<SettingsCaptionStyleEditorMaker*>& slot() {
        static std::atomic<SettingsCaptionStyleEditorMaker*> shared{nullptr};
        return shared;
    }
};
