#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;
namespace pf {
class Notification;
}

// The conference-room card: how a visitor shows a screen on this box (join this network, pick
// this box by its name), with the box's optional custom message and background photo. Style 1
// fills the screen on black, style 2 sets a panel over the background photo, style 3 is the
// small card of the settings preview and the screen saver. It follows the network and the
// custom message as they change. Main thread.
class KRXOlventCRDModeMessageControl : public GXControl {
public:
    static constexpr int kStyleNormal = 1;
    static constexpr int kStylePhoto = 2;
    static constexpr int kStyleSmall = 3;

    static pf::Ref<KRXOlventCRDModeMessageControl> controlWithStyle(int style);
    KRXOlventCRDModeMessageControl();

    int style() const { return _style; }
    void _setStyle(int style);
    // The card at its designed size, in design points.
    static pf::Size preferredSize() { return {750, 840}; }
    // The designed size, whatever is offered: the card lays itself out to any frame, and one
    // not yet placed (the screen saver's pop-up) is sized from this.
    pf::Size sizeThatFits(pf::Size proposed) const override;

    GXControl* background() const { return _background.get(); }
    GXImageControl* photo() const { return _photo.get(); }
    GXControl* topEdge() const { return _topEdge.get(); }
    GXControl* bottomEdge() const { return _bottomEdge.get(); }
    GXImageControl* olventIcon() const { return _olventIcon.get(); }
    GXTextControl* olventLabel() const { return _olventLabel.get(); }
    GXTextControl* baseMessage1() const { return _baseMessage1.get(); }
    GXTextControl* baseMessage2() const { return _baseMessage2.get(); }
    GXTextControl* customMessage() const { return _customMessage.get(); }
    GXImageControl* divider() const { return _divider.get(); }
    GXImageControl* customMsgDivider() const { return _customMsgDivider.get(); }
    GXTextControl* instructions1Number() const { return _instructions1Number.get(); }
    GXTextControl* instructions1Label() const { return _instructions1Label.get(); }
    GXTextControl* instructions1Text() const { return _instructions1Text.get(); }
    GXTextControl* instructions2Number() const { return _instructions2Number.get(); }
    GXTextControl* instructions2Label() const { return _instructions2Label.get(); }
    GXTextControl* instructions2Text() const { return _instructions2Text.get(); }

    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::optional<std::string> accessibilityRangeString() const override;

    void _configureControls();

protected:
    ~KRXOlventCRDModeMessageControl() override;

private:
    void _reconfigureControls(pf::Notification* notification);
    void _removeParts();
    void _layoutSubcontrolsForNormalStyle();
    void _layoutSubcontrolsForPhotoStyle();
    void _layoutSubcontrolsForSmallStyle();
    // The parts of the photo and small styles, top to bottom from `top` in a column at `left`
    // of `width`; the custom message gets at most what is left above `bottom`.
    void _layoutColumn(double left, double top, double width, double bottom, double gap, double numberIndent);

    int _style = kStyleNormal;
    pf::Ref<GXImageControl> _photo;
    pf::Ref<GXControl> _background;
    pf::Ref<GXControl> _topEdge, _bottomEdge, _leftEdge, _rightEdge;
    pf::Ref<GXImageControl> _olventIcon;
    pf::Ref<GXTextControl> _olventLabel, _baseMessage1, _baseMessage2, _customMessage;
    pf::Ref<GXImageControl> _divider, _customMsgDivider;
    pf::Ref<GXTextControl> _instructions1Number, _instructions1Label, _instructions1Text;
    pf::Ref<GXTextControl> _instructions2Number, _instructions2Label, _instructions2Text;
};
