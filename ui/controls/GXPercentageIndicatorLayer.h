#pragma once

#include "ui/controls/GXHorizontalSegmentedWidget.h"

#include <string>

// A segmented widget that shows a percentage: with one centre piece an "on" centre grows over
// the "off" one; with several, the pieces light up one by one. The caps switch between their on
// and off pictures at 0 % and 100 %.
class GXPercentageIndicatorLayer : public GXHorizontalSegmentedWidget {
public:
    // File paths of the six pictures; an empty path leaves that picture out.
    GXPercentageIndicatorLayer(const std::string& leftOnPath, const std::string& leftOffPath,
                               const std::string& centerOnPath, const std::string& centerOffPath,
                               const std::string& rightOnPath, const std::string& rightOffPath);

    // Clamped to 0 ... 100.
    void setPercentage(float percentage);
    float percentage() const { return _percentage; }
    GXImageControl* centerOnLayer() const { return _centerOnLayer.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXPercentageIndicatorLayer() override;
    void _updateProgressToPercentage(float percentage);

private:
    pf::Ref<GXImageControl> _centerOnLayer;
    pf::Ref<KRXImage> _leftOnImage;
    pf::Ref<KRXImage> _leftOffImage;
    pf::Ref<KRXImage> _rightOnImage;
    pf::Ref<KRXImage> _rightOffImage;
    pf::Ref<KRXImage> _centerOnImage;
    pf::Ref<KRXImage> _centerOffImage;
    float _percentage = 0;
};
