#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class KRXImage;

// The title line of detail screens: title, subtext, rating badge and the images at its ends. Its
// full drawing belongs to the media shelves' work; this keeps what it is given and answers the
// size it was told to have, which is all the detailed metadata needs of it today.
class GXMetadataTitleControl : public GXControl {
public:
    GXMetadataTitleControl();

    void setTitle(const std::string& title) { _title = title; }
    const std::string& title() const { return _title; }
    void setTitleSubtext(const std::string& subtext) { _titleSubtext = subtext; }
    const std::string& titleSubtext() const { return _titleSubtext; }
    void setTitleColor(pf::Ref<PFColor> color);
    PFColor* titleColor() const { return _titleColor.get(); }
    void setRating(const std::string& rating) { _rating = rating; }
    const std::string& rating() const { return _rating; }
    void setLeftImage(pf::Ref<KRXImage> image);
    void setRightImage(pf::Ref<KRXImage> image);
    void setRightImage2(pf::Ref<KRXImage> image);
    KRXImage* leftImage() const { return _leftImage.get(); }
    KRXImage* rightImage() const { return _rightImage.get(); }
    KRXImage* rightImage2() const { return _rightImage2.get(); }
    // A normalised height kept for the right image whether or not one is shown; 0 for none.
    void setRightImageFixedHeight(double height) { _rightImageFixedHeight = height; }
    double rightImageFixedHeight() const { return _rightImageFixedHeight; }

    pf::Size renderedSize() const { return _renderedSize; }
    void setRenderedSize(pf::Size size) { _renderedSize = size; }
    pf::Size sizeThatFits(pf::Size proposed) const override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataTitleControl() override;

private:
    std::string _title;
    std::string _titleSubtext;
    std::string _rating;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<KRXImage> _leftImage;
    pf::Ref<KRXImage> _rightImage;
    pf::Ref<KRXImage> _rightImage2;
    double _rightImageFixedHeight = 0;
    pf::Size _renderedSize;
};
