#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXTrackInfoLayer;
class KRXImage;

// A short message a sender asks the box to show: up to five lines beside a picture, the
// receiver's own icon when the sender sends none.
class HNOlventStatusControl final : public GXControl {
public:
    HNOlventStatusControl();

    void setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image);
    const std::vector<std::string>& lines() const;
    KRXImage* image() const;

    std::string accessibilityLabel() const override;

private:
    ~HNOlventStatusControl() override;

    pf::Ref<GXTrackInfoLayer> _infoLayer;
};
