#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXImageControl;
class GXTextControl;
class KRXImage;

// A box of a picture on the left and up to five lines of text beside it, the first one larger.
// Main thread.
class GXTrackInfoLayer final : public GXControl {
public:
    static constexpr size_t kMaximumLines = 5;

    GXTrackInfoLayer();

    // Lines past the fifth are dropped.
    void setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image);
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    const std::vector<std::string>& lines() const { return _lines; }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~GXTrackInfoLayer() override;

    pf::Ref<GXImageControl> _imageControl;
    std::vector<pf::Ref<GXTextControl>> _lineControls;
    std::vector<std::string> _lines;
};
