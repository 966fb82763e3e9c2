#pragma once

#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <string>
#include <utility>

// Left empty on the box: for the developer tools that read pages without the box's settings,
// this gives the display height pictures and required URLs are chosen for, and nothing else.
class FixedDisplayHeight final : public KRXSettingsFacadeInterface {
public:
    explicit FixedDisplayHeight(std::string height) : _height(std::move(height)) {}
    std::string resourceDisplayHeight() override { return _height; }
    // Left empty on the box: the tools play no sounds.
    void setUISoundsEnabled(bool) override {}
    // Left empty on the box: the tools read pages as a shipped box does.
    bool runningAnInternalBuild() override { return false; }

private:
    std::string _height;
};
