#pragma once

#include "ui/core/controls/GXControl.h"

#include <vector>

class GXPanelControl;

// The header under the centre photo of the comments mode: a row with the like button panel
// (the actions view) and the photo's badges at its right end, over which a contributor line
// may stand, centred under the photo. A piece is shown only while it is set, display is not
// disabled and, for the contributor line, it should be displayed. Lengths are normalised.
// Main thread.
class KRXPhotoMetadataHeaderView final : public GXControl {
public:
    KRXPhotoMetadataHeaderView();

    GXControl* contributorLineView() const { return _contributorLineView.get(); }
    void setContributorLineView(pf::Ref<GXControl> view);
    GXControl* actionsView() const { return _actionsView.get(); }
    void setActionsView(pf::Ref<GXControl> view);
    const std::vector<pf::Ref<GXControl>>& photoBadgeViews() const { return _photoBadgeViews; }
    void setPhotoBadgeViews(std::vector<pf::Ref<GXControl>> views);
    GXPanelControl* badgesPanel() const { return _badgesPanel.get(); }
    bool shouldDisplayContributorLine() const { return _shouldDisplayContributorLine; }
    void setShouldDisplayContributorLine(bool display);
    bool displayDisabled() const { return _displayDisabled; }
    void setDisplayDisabled(bool disabled);
    pf::Size imageRenderSize() const { return _imageRenderSize; }
    void setImageRenderSize(pf::Size size);
    double preferredHeight() const { return _preferredHeight; }
    void setPreferredHeight(double height) { _preferredHeight = height; }
    double preferredContributorLineHeight() const { return _preferredContributorLineHeight; }
    void setPreferredContributorLineHeight(double height) { _preferredContributorLineHeight = height; }
    double contributorLineHorizontalMargin() const { return _contributorLineHorizontalMargin; }
    void setContributorLineHorizontalMargin(double margin) { _contributorLineHorizontalMargin = margin; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

private:
    ~KRXPhotoMetadataHeaderView() override;
    bool contributorLineDisplayed() const;
    // The height of the row of actions and badges for these sizes of them.
    double rowHeight(pf::Size panel, pf::Size actions) const;
    // The contributor line's row height for its measured height (0 when it is not displayed).
    double lineRowHeight(double measured) const;
    void showIfAllowed(GXControl* view, bool allowed);
    void replacePiece(pf::Ref<GXControl>& slot, pf::Ref<GXControl> view, bool allowed);

    pf::Ref<GXControl> _contributorLineView;
    pf::Ref<GXControl> _actionsView;
    std::vector<pf::Ref<GXControl>> _photoBadgeViews;
    pf::Ref<GXPanelControl> _badgesPanel;
    bool _shouldDisplayContributorLine = false;
    bool _displayDisabled = false;
    pf::Size _imageRenderSize;
    double _preferredHeight;
    double _preferredContributorLineHeight;
    double _contributorLineHorizontalMargin;
};
