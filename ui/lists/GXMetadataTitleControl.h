#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;
class PFColor;

// The title line of detail pages and metadata headers: a large title with a smaller subtext under
// it, a rating badge, up to two images at the right end and one at the left. Its height follows
// from its content (renderedSize, sizeThatFits), so headers can stack it above other content.
class GXMetadataTitleControl : public GXControl {
public:
    GXMetadataTitleControl();

    void setTitle(const std::string& title);
    std::string title() const;
    void setTitleSubtext(const std::string& subtext);
    std::string titleSubtext() const;
    // Used by the next setTitle and to tint the badge at layout.
    void setTitleColor(pf::Ref<PFColor> color);
    PFColor* titleColor() const { return _titleColor.get(); }
    // Tints the badge and the right images (the first only while it follows the colour).
    void setTitleSubtextColor(pf::Ref<PFColor> color);
    PFColor* titleSubtextColor() const { return _titleSubtextColor.get(); }
    // The theme's badge for the rating; its name is what the badge reads aloud.
    void setRatingSystemName(const std::string& system, const std::string& name);
    void setRating(const std::string& name);
    const std::string& rating() const { return _ratingName; }
    bool ratingSnapsToTitle() const { return _ratingSnapsToTitle; }
    void setRatingSnapsToTitle(bool snaps);
    void setRightImage(pf::Ref<KRXImage> image);
    void setRightImage2(pf::Ref<KRXImage> image);
    void setLeftImage(pf::Ref<KRXImage> image);
    KRXImage* leftImage() const;
    KRXImage* rightImage() const;
    KRXImage* rightImage2() const;
    // A normalised height the right images' row asks for at least; 0 for none.
    void setRightImageFixedHeight(double height);
    double rightImageFixedHeight() const { return _rightImageHeight; }
    bool rightImageFollowsColor() const { return _rightImageFollowsColor; }
    void setRightImageFollowsColor(bool follows);

    GXTextControl* titleLayer() const { return _title.get(); }
    GXTextControl* titleSubtextLayer() const { return _titleSubtext.get(); }
    GXImageControl* ratingLayer() const { return _rating.get(); }
    GXImageControl* rightImageLayer() const { return _rightImage.get(); }
    GXImageControl* rightImage2Layer() const { return _rightImage2.get(); }
    GXImageControl* leftImageLayer() const { return _leftImage.get(); }

    void layoutSubcontrols() override;
    // (bounds width, the height from the top down to the lowest of subtext and images).
    pf::Size renderedSize();
    // The same for a proposed size, leaving the control laid out for its bounds.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    std::string accessibilityLabel() const override;

    // What the layout needs of the content.
    struct LayoutInput {
        pf::Size bounds;
        pf::Size title, subtext;  // rendered sizes within the bounds
        double badgeAspectRatio = 0;
        pf::Size rightImage, rightImage2, leftImage;  // pixel sizes, zero when absent
        double fixedRightImageHeight = 0;             // in pixels
        bool ratingSnapsToTitle = false;
        bool subtextIsEmpty = true;
    };
    struct LayoutFrames {
        pf::Rect title, subtext, badge, rightImage, rightImage2, leftImage;
        // The smallest y of subtext and images.
        double lowest = 0;
    };
    static LayoutFrames layoutFramesForInput(const LayoutInput& input);

protected:
    ~GXMetadataTitleControl() override;

private:
    LayoutInput layoutInputForSize(pf::Size size) const;
    void _layoutSubcontrolsWithSize(pf::Size size);
    void applySubtextTint();

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _titleSubtext;
    pf::Ref<GXImageControl> _rating;
    pf::Ref<GXImageControl> _rightImage;
    pf::Ref<GXImageControl> _rightImage2;
    pf::Ref<GXImageControl> _leftImage;
    bool _ratingSnapsToTitle = false;
    double _rightImageHeight = 0;
    bool _rightImageFollowsColor = true;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<PFColor> _titleSubtextColor;
    std::string _ratingName;
};
