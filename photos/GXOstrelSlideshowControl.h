#pragma once

#include "ui/core/controls/GXControl.h"

class MROstrelLayer;

// The control whose layer is the slideshow engine's: its document is made with it, empty and with
// read-only slides, over the whole screen. Its users drive the engine through the layer.
class GXOstrelSlideshowControl : public GXControl {
public:
    GXOstrelSlideshowControl();

    MROstrelLayer* ostrelLayer() const;

protected:
    ~GXOstrelSlideshowControl() override;
};
