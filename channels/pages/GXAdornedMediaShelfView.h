#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"

class GXImageControl;
class GXMediaShelfView;
class GXTextControl;
class KRXImageHeaderViewButton;

// A shelf with adornments: a background picture, a slug line, a title (text or picture), a
// subtitle, a logo at the upper right and an action button, above a media shelf. As a container
// cell it passes the loading operations on to its shelf.
class GXAdornedMediaShelfView : public GXControl, public GXContainerViewCell {
public:
    GXAdornedMediaShelfView();

    GXImageControl* backgroundImage() const { return _backgroundImage.get(); }
    void setBackgroundImage(pf::Ref<GXImageControl> image);
    GXTextControl* slug() const { return _slug.get(); }
    void setSlug(pf::Ref<GXTextControl> slug);
    GXTextControl* title() const { return _title.get(); }
    void setTitle(pf::Ref<GXTextControl> title);
    GXImageControl* titleImage() const { return _titleImage.get(); }
    void setTitleImage(pf::Ref<GXImageControl> image);
    GXTextControl* subtitle() const { return _subtitle.get(); }
    void setSubtitle(pf::Ref<GXTextControl> subtitle);
    GXImageControl* logoImage() const { return _logoImage.get(); }
    void setLogoImage(pf::Ref<GXImageControl> image);
    KRXImageHeaderViewButton* actionButton() const { return _actionButton.get(); }
    void setActionButton(pf::Ref<KRXImageHeaderViewButton> button);
    GXMediaShelfView* mediaShelf() const { return _mediaShelf.get(); }
    void setMediaShelf(pf::Ref<GXMediaShelfView> shelf);

    // Without a shelf there is nothing to load: the completion is called at once.
    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override;
    void setReadyToDisplay() override;
    void setIgnoreLoadAndDisplayOnDemand() override;
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) override;

    void layoutSubcontrols() override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

protected:
    ~GXAdornedMediaShelfView() override;

private:
    template <typename T> bool replace(pf::Ref<T>& slot, pf::Ref<T> control);

    pf::Ref<GXImageControl> _backgroundImage;
    pf::Ref<GXTextControl> _slug;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXImageControl> _titleImage;
    pf::Ref<GXTextControl> _subtitle;
    pf::Ref<GXImageControl> _logoImage;
    pf::Ref<KRXImageHeaderViewButton> _actionButton;
    pf::Ref<GXMediaShelfView> _mediaShelf;
};
