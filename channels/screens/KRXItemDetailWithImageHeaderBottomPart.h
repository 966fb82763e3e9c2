#pragma once

#include "ui/core/controls/GXControl.h"

class GXMediaShelfView;

// The lower part of an item detail under an image header: a divider centred in a band over a
// second shelf; without a shelf it takes no room.
class KRXItemDetailWithImageHeaderBottomPart : public GXControl {
public:
    KRXItemDetailWithImageHeaderBottomPart();

    GXControl* dividerView() const { return _dividerView.get(); }
    void setDividerView(pf::Ref<GXControl> view);
    GXMediaShelfView* shelfView() const { return _shelfView.get(); }
    // The part takes focus when the shelf does.
    void setShelfView(pf::Ref<GXMediaShelfView> view);

    bool acceptsFocus() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXItemDetailWithImageHeaderBottomPart() override;

private:
    double bandHeight() const;

    pf::Ref<GXControl> _dividerView;
    pf::Ref<GXMediaShelfView> _shelfView;
};
