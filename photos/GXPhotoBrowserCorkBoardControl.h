#pragma once

#include "ui/core/controls/GXControl.h"

class KRXImage;

// A background that tiles the "CorkTile" texture over its whole area, row by row from the
// origin; one tile that covers the area is the control's own contents. Without the texture it
// stays empty. Main thread.
class GXPhotoBrowserCorkBoardControl final : public GXControl {
public:
    GXPhotoBrowserCorkBoardControl();

    KRXImage* image() const { return _image.get(); }
    void layoutSubcontrols() override;

private:
    ~GXPhotoBrowserCorkBoardControl() override;

    const pf::Ref<KRXImage> _image;
};
