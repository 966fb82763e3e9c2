/*
 * Declares the shared screen object, which has no fields of its own.
 */
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <vector>

class PFScreenMode;

// The main screen: its modes are the display's sizes.
class PFScreen final : public pf::Object {
public:
    static pf::Ref<PFScreen> mainScreen();
    std::vector<pf::Ref<PFScreenMode>> availableModes() const;
    pf::Ref<PFScreenMode> currentMode() const;
    // Only the size of `mode` counts; false when it is null or no display mode has that size.
    bool setCurrentMode(const PFScreenMode* mode);
    pf::Rect bounds() const;

private:
    // Lets pf::make reach the private constructor.
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    PFScreen() = default;
    ~PFScreen() override = default;
};
