#pragma once

#include "ui/core/controls/GXResponder.h"
#include "ui/core/foundation/GXSingleton.h"

// Opens the store page of a favourites poster. Play does what Select does: the page opens without
// starting playback.
class KRXFavoritesSelectionHandler final : public GXSingleton<KRXFavoritesSelectionHandler>, public GXSelectionHandler {
public:
    explicit KRXFavoritesSelectionHandler(SingletonKey) {}

    // False, and nothing done, unless the control's object is a favourite.
    bool handleSelectionForControl(GXControl& control) override;
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override { return handleSelectionForControl(control); }

private:
    ~KRXFavoritesSelectionHandler() override = default;
};
