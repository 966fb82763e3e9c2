#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

// A cell of a photo carousel that shows its thumbnail (the original view) and can show another
// control in its place, where the image lies in the cell, with a short cross-dissolve: a video
// plays in the cell instead of its poster and the cell turns back into the poster afterwards.
// The image frame and the preferred image size are resolution-normalised (KRXNormTo… gives
// screen points). Main thread.
class KRXPhotoSwapView final : public GXControl {
public:
    static constexpr double kSwapDuration = 0.2;
    // The key of the dissolve on the cell's layer while it runs.
    static constexpr const char* kSwapAnimationKey = "KRXPhotoSwapViewDissolve";

    KRXPhotoSwapView(pf::Ref<GXControl> originalView, pf::Rect imageFrame, pf::Size preferredImageSize);
    // Null without an original view.
    static pf::Ref<KRXPhotoSwapView> swapViewWithOriginalView(pf::Ref<GXControl> originalView,
                                                              pf::Rect imageFrame, pf::Size preferredImageSize);

    GXControl* originalView() const { return _originalView.get(); }
    GXControl* alternateView() const { return _alternateView.get(); }
    pf::Rect imageFrame() const { return _imageFrame; }
    pf::Size preferredImageSize() const { return _preferredImageSize; }
    bool isSwapped() const { return bool(_alternateView); }

    // Shows `view` over the image frame instead of the original view (replacing any other).
    void swapToAlternateView(pf::Ref<GXControl> view, bool performingTransition);
    // Shows the original view again; the alternate view goes (after the dissolve, with one).
    void swapBackToOriginalView(bool performingTransition);

    void layoutSubcontrols() override;

private:
    ~KRXPhotoSwapView() override;
    void dissolve(pf::Ref<GXControl> removedWhenDone);

    pf::Ref<GXControl> _originalView;
    pf::Ref<GXControl> _alternateView;
    pf::Rect _imageFrame;
    pf::Size _preferredImageSize;
};
