#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// Opens the radio link of a chosen row through the radio's own gate, which asks before it adds
// a station. Every selection counts as handled, also one that is no radio link.
class KRXMusicStoreRadioLinkSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    KRXMusicStoreRadioLinkSelectionHandler() = default;

    bool handleSelectionForControl(GXControl& control) override;

private:
    ~KRXMusicStoreRadioLinkSelectionHandler() override = default;
};
