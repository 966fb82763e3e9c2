#pragma once

#include "ui/core/controls/GXControl.h"

// The slot under the photo's metadata header that holds its scrolling comments, filling itself
// with them and handing them the remote's events. While display is disabled the comments are
// kept but out of the view tree. Main thread.
class KRXPhotoMetadataCommentView final : public GXControl {
public:
    KRXPhotoMetadataCommentView();

    GXControl* commentsView() const { return _commentsView.get(); }
    void setCommentsView(pf::Ref<GXControl> view);
    bool displayDisabled() const { return _displayDisabled; }
    void setDisplayDisabled(bool disabled);

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~KRXPhotoMetadataCommentView() override;

    pf::Ref<GXControl> _commentsView;
    bool _displayDisabled = false;
};
