#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

class GXAutoScrollingTextControl;
class GXImageControl;
class GXTextControl;
class KRXDataItem;
class KRXImage;

// The title line of the entry the history strip has selected: its name (scrolling when too
// wide), "artist – album" under it, and an arrow at each end that is lit while there is an entry
// further that way.
class KRXRadioNPTrackInfoView final : public GXControl {
public:
    KRXRadioNPTrackInfoView();

    KRXDataItem* radioTrack() const { return _radioTrack.get(); }
    void setRadioTrack(pf::Ref<KRXDataItem> item);
    bool leftArrowState() const { return _leftArrowState; }
    void setLeftArrowState(bool active);
    bool rightArrowState() const { return _rightArrowState; }
    void setRightArrowState(bool active);

    GXImageControl* leftArrow() const { return _leftArrow.get(); }
    GXImageControl* rightArrow() const { return _rightArrow.get(); }
    KRXImage* rightArrowActiveImage() const { return _rightArrowActiveImage.get(); }
    KRXImage* rightArrowInactiveImage() const { return _rightArrowInactiveImage.get(); }
    GXAutoScrollingTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* subTitleControl() const { return _subTitleControl.get(); }
    const pf::Value& titleAttributes() const { return _titleAttributes; }
    const pf::Value& subTitleAttributes() const { return _subTitleAttributes; }

    // The width holds the wider of the two texts, kept between the line's narrowest and widest
    // text area, with the arrows and their margins; the height is the one proposed.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXRadioNPTrackInfoView() override;

private:
    void _setArrowState(GXImageControl& arrow, bool active);
    pf::Size _arrowSize(const GXImageControl& arrow) const;
    double _arrowsAndMargins() const;

    pf::Ref<KRXDataItem> _radioTrack;
    bool _leftArrowState = false;
    bool _rightArrowState = false;
    pf::Ref<GXImageControl> _leftArrow;
    pf::Ref<GXImageControl> _rightArrow;
    pf::Ref<KRXImage> _rightArrowActiveImage;
    pf::Ref<KRXImage> _rightArrowInactiveImage;
    pf::Ref<GXAutoScrollingTextControl> _titleControl;
    pf::Ref<GXTextControl> _subTitleControl;
    pf::Value _titleAttributes;
    pf::Value _subTitleAttributes;
};
