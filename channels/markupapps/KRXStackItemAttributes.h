#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/graphics/PFColor.h"

// How one image of a stacked picture is drawn: its opacity, the part of the source used (unit
// coordinates of the image), mirroring, and the border around it. A plain record: the setters
// keep what they are given, unchecked; the one who draws decides what the numbers mean.
class KRXStackItemAttributes {
public:
    float imageAlpha() const { return _imageAlpha; }
    void setImageAlpha(float alpha) { _imageAlpha = alpha; }
    const pf::Rect& imageContentsRect() const { return _imageContentsRect; }
    void setImageContentsRect(const pf::Rect& rect) { _imageContentsRect = rect; }
    bool flipHorizontally() const { return _flipHorizontally; }
    void setFlipHorizontally(bool flip) { _flipHorizontally = flip; }
    bool flipVertically() const { return _flipVertically; }
    void setFlipVertically(bool flip) { _flipVertically = flip; }
    float borderWidth() const { return _borderWidth; }
    void setBorderWidth(float width) { _borderWidth = width; }
    // None draws no border.
    const pf::Ref<PFColor>& borderColor() const { return _borderColor; }
    void setBorderColor(pf::Ref<PFColor> color) { _borderColor = std::move(color); }

private:
    float _imageAlpha = 0;
    pf::Rect _imageContentsRect;
    bool _flipHorizontally = false;
    bool _flipVertically = false;
    float _borderWidth = 0;
    pf::Ref<PFColor> _borderColor;
};
