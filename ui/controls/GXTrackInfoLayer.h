#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>
#include <vector>

class GXImageControl;
class GXTextControl;
class KRXImage;

// The track information box: a rounded, nearly opaque dark box with optional artwork on the left
// and up to five lines of text (the title, then secondary lines) centred beside it. The height
// is divided into `maxLines` slots (3 unless set, never fewer than the lines); short lines narrow
// the box to the longest one. With neither lines nor artwork it shows nothing. Main thread.
class GXTrackInfoLayer final : public GXControl {
public:
    static constexpr size_t kMaximumLines = 5;

    GXTrackInfoLayer();

    // Lines past the fifth are dropped; a missing image drops the artwork.
    void setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image);
    // Replaces only the artwork.
    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    const std::vector<std::string>& lines() const { return _lines; }
    // Below 1 stores 1.
    void setMaxLines(int32_t maxLines);
    int32_t maxLines() const { return _maxLines; }

    GXControl* background() const { return _background.get(); }
    GXImageControl* artControl() const { return _art.get(); }
    const std::vector<pf::Ref<GXTextControl>>& lineControls() const { return _lineControls; }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

private:
    ~GXTrackInfoLayer() override;

    void _replaceArt(pf::Ref<KRXImage> image);
    void _updateSublayers();

    pf::Ref<GXControl> _background;
    pf::Ref<GXImageControl> _art;
    std::vector<pf::Ref<GXTextControl>> _lineControls;
    std::vector<std::string> _lines;
    float _maxLength = 0;
    int32_t _maxLines = 3;
};
