#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;

// A background of three pictures (a fixed left cap, a stretched centre, a fixed right cap)
// behind a content control centred on top, as pills and small buttons are drawn. Its width
// follows the padded content but never falls below the pictures' own widths or a minimum.
class KRXThreePartHorizontalStretchView : public GXControl {
public:
    KRXThreePartHorizontalStretchView();

    GXImageControl* leftImageView() const { return _leftImageView.get(); }
    GXImageControl* centerImageView() const { return _centerImageView.get(); }
    GXImageControl* rightImageView() const { return _rightImageView.get(); }
    GXControl* contentView() const { return _contentView.get(); }
    void setContentView(pf::Ref<GXControl> content);
    // Normalised widths: 0 or less means no minimum.
    double minimumWidth() const { return _minimumWidth; }
    void setMinimumWidth(double width) { _minimumWidth = width; }
    // Kept clear on each side of the content.
    double padding() const { return _padding; }
    void setPadding(double padding) { _padding = padding; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXThreePartHorizontalStretchView() override;

private:
    pf::Ref<GXImageControl> _leftImageView;
    pf::Ref<GXImageControl> _centerImageView;
    pf::Ref<GXImageControl> _rightImageView;
    pf::Ref<GXControl> _contentView;
    double _minimumWidth = 0;
    double _padding = 0;
};
