#pragma once

#include "ui/core/controls/GXControl.h"

// Keys of the values a pop-up control carries.
inline constexpr const char* kGXPopUpIdentifierKey = "GXPopUpIdentifierKey";
inline constexpr const char* kGXPopUpLayoutPreferredPositionKey = "GXPopUpLayoutPreferredPositionKey";
inline constexpr const char* kGXProportionalSizeKey = "GXProportionalSizeKey";
inline constexpr const char* kGXPopUpOptionsKey = "GXPopUpOptionsKey";
inline constexpr const char* kGXPopUpDisplayDurationKey = "GXPopUpDisplayDurationKey";
inline constexpr const char* kGXPopUpShouldSpeakControlAfterPostingKey =
    "GXPopUpShouldSpeakControlAfterPosting";

// Position bits: horizontal 8 right, 4 left, else centred; vertical 1 top, 2 bottom, else centred.
inline constexpr uint32_t kGXPopUpPositionTop = 1;
inline constexpr uint32_t kGXPopUpPositionBottom = 2;
inline constexpr uint32_t kGXPopUpPositionLeft = 4;
inline constexpr uint32_t kGXPopUpPositionRight = 8;

// The content of the pop-up window: it places each pop-up at its position, sized in proportion
// to the screen, inside a margin of 5 % on every side.
class GXPopPanelControl final : public GXControl {
public:
    GXPopPanelControl();
    void layoutSubcontrols() override;

private:
    ~GXPopPanelControl() override = default;
};
