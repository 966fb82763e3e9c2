/*
 * Keeps one replaceable child stretched over the whole bounds; whether the child is in the view
 * tree follows both its being set and the display flag.
 */
#include "photos/KRXPhotoMetadataCommentView.h"

KRXPhotoMetadataCommentView::KRXPhotoMetadataCommentView() {
    setAvoidsCursor(true);
    setOpaque(true);
}

KRXPhotoMetadataCommentView::~KRXPhotoMetadataCommentView() = default;

void KRXPhotoMetadataCommentView::setCommentsView(pf::Ref<GXControl> view) {
    if (view == _commentsView) return;
    if (_commentsView) _commentsView->removeFromSuperview();
    _commentsView = std::move(view);
    // A view set while display is disabled is only stored; setDisplayDisabled(false) adds it
    // later.
    if (_commentsView && !_displayDisabled) addSubview(_commentsView);
    setNeedsLayout();
}

void KRXPhotoMetadataCommentView::setDisplayDisabled(bool disabled) {
    if (disabled == _displayDisabled) return;
    _displayDisabled = disabled;
    if (!_commentsView) return;
    if (disabled)
        _commentsView->removeFromSuperview();
    else
        addSubview(_commentsView);
    setNeedsLayout();
}

void KRXPhotoMetadataCommentView::layoutSubcontrols() {
    if (_commentsView) _commentsView->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

bool KRXPhotoMetadataCommentView::gxEventAction(GXEvent& event) {
    // The local reference keeps the view alive through the call, even if handling the event
    // replaces _commentsView.
    pf::Ref<GXControl> view = _commentsView;
    return view && view->gxEventAction(event);
}
