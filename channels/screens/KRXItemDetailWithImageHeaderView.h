#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXCursorControl;
class KRXItemDetailWithImageHeaderBottomPart;
class KRXItemDetailWithImageHeaderTopPart;

// An item detail under an image header: the top part (header, poster, column, shelf) over the
// bottom part (divider and second shelf), with the focus cursor above both. Sized for the whole
// screen's width; a scroll control around it moves between the parts.
class KRXItemDetailWithImageHeaderView : public GXControl {
public:
    KRXItemDetailWithImageHeaderView();

    KRXItemDetailWithImageHeaderTopPart* topPart() const { return _topPart.get(); }
    KRXItemDetailWithImageHeaderBottomPart* bottomPart() const { return _bottomPart.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }

    // Kept by the top part.
    int32_t layoutStyle() const;
    void setLayoutStyle(int32_t style);
    int32_t displayMode() const;
    void setDisplayMode(int32_t mode);
    int32_t mainImageStyle() const;
    void setMainImageStyle(int32_t style);
    int32_t posterAlignment() const;
    void setPosterAlignment(int32_t alignment);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const;

protected:
    ~KRXItemDetailWithImageHeaderView() override;

private:
    pf::Ref<KRXItemDetailWithImageHeaderTopPart> _topPart;
    pf::Ref<KRXItemDetailWithImageHeaderBottomPart> _bottomPart;
    pf::Ref<GXCursorControl> _cursor;
};
