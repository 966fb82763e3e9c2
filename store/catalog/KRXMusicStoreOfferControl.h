#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

class GXImageControl;
class KRXImage;
class PFColor;

// The media-badge strip of a store item on a page: the video format's badge (HD, or Super HD for
// SuperHD and 1080p; widescreen and standard definition have none), then Dolby Digital, then
// closed captions, each the theme's picture in a row from the left, vertically centred and a small
// gap apart. A page's extra pictures go in at their index in that row (past its end: last). A
// colour tints every badge. Main thread.
class KRXMusicStoreOfferControl final : public GXControl {
public:
    static pf::Ref<KRXMusicStoreOfferControl> control();

    void setColor(pf::Ref<PFColor> color);
    void setWidescreenAndHDAndSuperHDAnd1080p(bool widescreen, bool hd, bool superHD, bool fullHD);
    void setDolbyDigital(bool dolbyDigital);
    void setClosedCaption(bool closedCaption);
    // Insert index ("%d") to picture (KRXImage); entries of another kind are left out.
    void setAdditionalBadges(const pf::Value& badges);
    // The strip shows no line of text under its badges on this box; the flag is kept for the page.
    void setDisplaysBottomLineText(bool displays) { _displaysBottomLineText = displays; }
    bool displaysBottomLineText() const { return _displaysBottomLineText; }

    // The badges shown, left to right.
    std::vector<pf::Ref<KRXImage>> badges() const;
    // The size the row of badges takes within `size`: their widths and gaps, the tallest badge.
    pf::Size renderedSizeThatFits(pf::Size size) const;
    pf::Size sizeThatFits(pf::Size proposed) const override { return renderedSizeThatFits(proposed); }
    void layoutSubcontrols() override;
    // The badges' labels, joined.
    std::string accessibilityLabel() const override;

private:
    ~KRXMusicStoreOfferControl() override;
    void rebuild();

    bool _hd = false;
    bool _superHD = false;
    bool _dolbyDigital = false;
    bool _closedCaption = false;
    bool _displaysBottomLineText = true;
    pf::Value _additionalBadges;
    std::vector<pf::Ref<GXImageControl>> _badgeViews;
};
