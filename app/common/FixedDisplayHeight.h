#pragma once

#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <string>
#include <utility>

// For the developer tools that read pages without the box's settings: the display height
// pictures and required URLs are chosen for, and nothing else.
class FixedDisplayHeight final : public KRXSettingsFacadeInterface {
public:
    explicit FixedDisplayHeight(std::string height) : _height(std::move(height)) {}
    std::string resourceDisplayHeight() override { return _height; }
    void setUISoundsEnabled(bool) override {}
    bool runningAnInternalBuild() override { return false; }

private:
    std::string _height;
};
