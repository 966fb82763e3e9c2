#pragma once

#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMediaMenuView.h"

class KRXImageHeaderView;

// A media list under a channel's image header: the header across the top, the preview at the
// left and the list at the right, both shortened by as much as the header is taller than usual.
class KRXMediaListWithImageHeaderControl final : public GXMediaListControl {
public:
    KRXMediaListWithImageHeaderControl();

    KRXImageHeaderView* imageHeaderView() const { return _imageHeaderView.get(); }
    void layoutSubcontrols() override;

protected:
    ~KRXMediaListWithImageHeaderControl() override;
    bool _wantsHeader() const override { return false; }

private:
    pf::Ref<KRXImageHeaderView> _imageHeaderView;
};

// The menu view of item collections under an image header (the view's list header).
class KRXItemCollectionWithImageHeaderView final : public GXMediaMenuView {
public:
    // Only the trailing list alignment (2) is laid out this way; null for any other.
    static pf::Ref<KRXItemCollectionWithImageHeaderView> withListAlignment(int32_t alignment);
    KRXItemCollectionWithImageHeaderView() : GXMediaMenuView(2) {}

    // The header goes behind the view's other parts.
    void setListHeader(pf::Ref<GXControl> header);
    void layoutSubcontrols() override;

protected:
    ~KRXItemCollectionWithImageHeaderView() override = default;
};

// The frames both views give their parts, in the current screen's units, for bounds of the
// given size and a header of the given height (the preview's is null when it has none).
struct KRXImageHeaderListLayout {
    pf::Rect header;
    pf::Rect preview;
    double extraHeight;  // how much taller (positive) or shorter the list and preview are

    // No header counts as one of no height.
    static KRXImageHeaderListLayout forBounds(pf::Size bounds, GXControl* header);
    pf::Rect stretched(const pf::Rect& rect1080) const;
};
