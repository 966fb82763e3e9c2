#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

class GXImageControl;
class GXTextControl;

// The header block of a channel page: a title and subtitle (or a title picture), a decorator
// picture on the far side, and, rising from the bottom, a summary, a row of footer text, rating
// and media badges, and the action buttons. It only arranges the controls it is given and takes
// focus through its buttons alone.
class KRXBannerView : public GXControl {
public:
    KRXBannerView();

    // 0 left, 1 centred, 2 right.
    int64_t imageTitleAlignment() const { return _imageTitleAlignment; }
    void setImageTitleAlignment(int64_t alignment);
    // Normalised insets.
    pf::EdgeInsets padding() const { return _padding; }
    void setPadding(pf::EdgeInsets padding);
    // Takes whatever size it is offered.
    bool sizesToFill() const { return _sizesToFill; }
    void setSizesToFill(bool fills);

    GXImageControl* imageView() const { return _imageView.get(); }
    void setImageView(pf::Ref<GXImageControl> view);
    GXTextControl* titleView() const { return _titleView.get(); }
    void setTitleView(pf::Ref<GXTextControl> view);
    GXTextControl* subtitleView() const { return _subtitleView.get(); }
    void setSubtitleView(pf::Ref<GXTextControl> view);
    GXControl* buttonsPanel() const { return _buttonsPanel.get(); }
    void setButtonsPanel(pf::Ref<GXControl> panel);
    GXTextControl* footerView() const { return _footerView.get(); }
    void setFooterView(pf::Ref<GXTextControl> view);
    GXImageControl* ratingView() const { return _ratingView.get(); }
    void setRatingView(pf::Ref<GXImageControl> view);
    // The store's media-badge strip.
    GXControl* badgesView() const { return _badgesView.get(); }
    void setBadgesView(pf::Ref<GXControl> view);
    GXTextControl* summaryView() const { return _summaryView.get(); }
    void setSummaryView(pf::Ref<GXTextControl> view);
    GXImageControl* decoratorImage() const { return _decoratorImage.get(); }
    void setDecoratorImage(pf::Ref<GXImageControl> view);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    pf::Rect focusCursorFrame() const override;

protected:
    ~KRXBannerView() override;

private:
    template <typename T> void replacePart(pf::Ref<T>& held, pf::Ref<T> next);
    double placed(double x0, double contentWidth, double width) const;

    int64_t _imageTitleAlignment = 0;
    pf::EdgeInsets _padding;
    bool _sizesToFill = false;
    pf::Ref<GXImageControl> _imageView;
    pf::Ref<GXTextControl> _titleView;
    pf::Ref<GXTextControl> _subtitleView;
    pf::Ref<GXControl> _buttonsPanel;
    pf::Ref<GXTextControl> _footerView;
    pf::Ref<GXImageControl> _ratingView;
    pf::Ref<GXControl> _badgesView;
    pf::Ref<GXTextControl> _summaryView;
    pf::Ref<GXImageControl> _decoratorImage;
};
