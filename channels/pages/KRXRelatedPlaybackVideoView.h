#pragma once

#include "ui/core/controls/GXControl.h"

class GXHorizontalDividerControl;

// One tile of the up-next overlay at the end of a channel video: a status line, the next
// video's image, its title, a divider and its summary, stacked from the top. The focus cursor
// follows the image.
class KRXRelatedPlaybackVideoView : public GXControl {
public:
    KRXRelatedPlaybackVideoView();

    GXControl* imageView() const { return _imageView.get(); }
    void setImageView(pf::Ref<GXControl> view);
    GXControl* titleView() const { return _titleView.get(); }
    void setTitleView(pf::Ref<GXControl> view);
    GXControl* summaryView() const { return _summaryView.get(); }
    void setSummaryView(pf::Ref<GXControl> view);
    GXControl* statusTextView() const { return _statusTextView.get(); }
    void setStatusTextView(pf::Ref<GXControl> view);
    GXHorizontalDividerControl* dividerView() const { return _dividerView.get(); }

    pf::Rect focusCursorFrame() const override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityOutputsRange() const override { return false; }

protected:
    ~KRXRelatedPlaybackVideoView() override;

private:
    // The image's height within (width, box height) at its own aspect ratio.
    pf::Size imageSizeForWidth(double width) const;

    pf::Ref<GXControl> _imageView;
    pf::Ref<GXControl> _titleView;
    pf::Ref<GXControl> _summaryView;
    pf::Ref<GXControl> _statusTextView;
    pf::Ref<GXHorizontalDividerControl> _dividerView;
};
