#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXImageControl;
class GXTextControl;

// The share of likes or of dislikes of an item: a thumb up or down and the percentage beside it.
// Counts below 0 count as 0; with none of either the badge is empty. installMaker() lets the
// framework's metadata blocks and menu rows make it. Main thread.
class KRXLikesBadgeView final : public GXControl {
public:
    KRXLikesBadgeView(int64_t likes, int64_t dislikes, const pf::Value& textAttributes, float imageAlpha);
    // In the theme's metadata line style, the thumb opaque.
    static pf::Ref<KRXLikesBadgeView> likesBadgeWithNumberOfLikesNumberOfDislikes(int64_t likes, int64_t dislikes);
    static pf::Ref<KRXLikesBadgeView> likesBadgeWithNumberOfLikesNumberOfDislikesTextAttributesImageAlpha(
        int64_t likes, int64_t dislikes, const pf::Value& textAttributes, float imageAlpha);
    // Installs the badge's maker behind the framework's seam for it.
    static void installMaker();

    GXTextControl* textControl() const { return _textControl.get(); }
    GXImageControl* imageControl() const { return _imageControl.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

private:
    ~KRXLikesBadgeView() override;

    pf::Ref<GXTextControl> _textControl;
    pf::Ref<GXImageControl> _imageControl;
};
