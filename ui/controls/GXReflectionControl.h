#pragma once

#include "ui/core/controls/GXControl.h"

class GXImageControl;
class KRXImage;

// A mirrored copy of a picture that fades out away from it: the bitmap itself as contents, cut
// to a fraction of its height and faded by a gradient filter.
class GXReflectionControl : public GXControl {
public:
    GXReflectionControl();

    void setImage(const pf::Ref<KRXImage>& image);
    float reflectionAmount() const { return _reflectionAmount; }
    // At most 1: the part of the picture's height shown, stretched over the control.
    void setReflectionAmount(float amount);
    float reflectionOffset() const { return _reflectionOffset; }
    void setReflectionOffset(float offset) { _reflectionOffset = offset; }
    bool flipped() const { return _flipped; }
    void setFlipped(bool flipped);

    // The one filter list every flipped reflection shares.
    static const pf::Value& _reflectionFilters();
    static pf::Value _generateFiltersFromTo(float start, float end);

protected:
    ~GXReflectionControl() override;

private:
    float _reflectionAmount = 0;
    float _reflectionOffset = 0;
    bool _flipped = true;
};

// A picture pinned to the top of its control at its own aspect ratio, leaving the room below
// for a reflection its owner draws.
class GXReflectedImageControl : public GXControl {
public:
    GXReflectedImageControl();

    void setImage(pf::Ref<KRXImage> image);
    void setImageAsContents(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    GXImageControl* imageControl() const { return _image.get(); }
    void setAutomaticDownsample(bool downsample);
    bool automaticDownsample() const;
    float imageBorderWidth() const;
    void setImageBorderWidth(float width);
    PFColor* imageBorderColor() const;
    void setImageBorderColor(pf::Ref<PFColor> color);
    float reflectionOffset() const { return _offset; }
    void setReflectionOffset(float offset);
    pf::Rect reflectedImageFrameForImageFrameReflectionAmount(const pf::Rect& frame, float) const {
        return frame;
    }

    void layoutSubcontrols() override;

protected:
    ~GXReflectedImageControl() override;

private:
    pf::Ref<GXImageControl> _image;
    pf::Ref<GXReflectionControl> _reflection;
    float _offset = 0;
};
