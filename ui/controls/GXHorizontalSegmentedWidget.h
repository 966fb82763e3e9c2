#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXImageControl;
class GXTextControl;
class KRXImage;
namespace pf {
class AttributedString;
}

// A horizontal picture of three kinds of piece, a left cap, one or more centre pieces and a
// right cap, scaled to the control's height, with an optional label centred over it. Badges
// and bars are drawn with it.
class GXHorizontalSegmentedWidget : public GXControl {
public:
    GXHorizontalSegmentedWidget();

    KRXImage* leftImage() const { return _leftImage.get(); }
    KRXImage* centerImage() const { return _centerImage.get(); }
    KRXImage* rightImage() const { return _rightImage.get(); }
    void setLeftImageCenterImageRightImage(pf::Ref<KRXImage> left, pf::Ref<KRXImage> center,
                                           pf::Ref<KRXImage> right);
    // Nothing when a path is empty or a picture cannot be read.
    void setLeftFileCenterFileRightFile(const std::string& left, const std::string& center,
                                        const std::string& right);

    GXImageControl* leftEndLayer() const { return _leftEndLayer.get(); }
    GXImageControl* rightEndLayer() const { return _rightEndLayer.get(); }
    const std::vector<pf::Ref<GXImageControl>>& centerLayers() const { return _centerLayers; }
    GXImageControl* centerLayer() const;

    // Ignored below 1 and when unchanged; 1 to 3 segments make one centre piece.
    void setNumSegments(int numSegments);
    int numSegments() const { return _numSegments; }
    float animationDuration() const { return _animationDuration; }
    void setAnimationDuration(float duration);
    // The actions the pieces animate with while a duration is set.
    virtual pf::Value additionalActions() const;
    bool sublayerAnimationEnabled() const { return _animationEnabled; }
    void setSublayerAnimationEnabled(bool enabled) { _animationEnabled = enabled; }

    // Null text removes the label; null attributes mean the standard centred 20-point face.
    void setTextWithAttributes(const std::string* text, const pf::Value* attributes);
    pf::AttributedString* attributedString() const;
    void setAttributedString(pf::Ref<pf::AttributedString> string);
    virtual float verticalTextDisplacementFactor() const { return 1.22f; }

    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    std::string accessibilityLabel() const override;

protected:
    ~GXHorizontalSegmentedWidget() override;

private:
    void _reloadSegments();

    pf::Ref<GXTextControl> _textControl;
    pf::Ref<KRXImage> _leftImage;
    pf::Ref<KRXImage> _centerImage;
    pf::Ref<KRXImage> _rightImage;
    pf::Ref<GXImageControl> _leftEndLayer;
    std::vector<pf::Ref<GXImageControl>> _centerLayers;
    pf::Ref<GXImageControl> _rightEndLayer;
    float _animationDuration = 0;
    bool _animationEnabled = false;
    int _numSegments = 0;
};
