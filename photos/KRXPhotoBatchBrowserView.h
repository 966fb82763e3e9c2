#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>

class GXCursorLayer;
class GXGridView;
class GXPhotoBrowserHeaderControl;
class KRXCarouselView;
class KRXCursorTracker;

// The view of a photo browser screen: the header along the top and, below it, the photos in a
// carousel of batches or in a scrolling grid, with one focus cursor over them. Main thread.
class KRXPhotoBatchBrowserView : public GXControl {
public:
    // Lays the container (and what goes with it) out in the rectangle below the header.
    using ContainerLayout = std::function<void(KRXPhotoBatchBrowserView& view, const pf::Rect& rect)>;

    KRXPhotoBatchBrowserView();

    GXPhotoBrowserHeaderControl* header() const { return _header.get(); }
    GXControl* photoContainer() const { return _photoContainer.get(); }
    void setPhotoContainer(pf::Ref<GXControl> container);
    void setOnContainerLayout(ContainerLayout block) { _onContainerLayout = std::move(block); }
    KRXCursorTracker* cursorTracker() const { return _cursorTracker.get(); }

    // The container when it is a carousel; the grid inside it when it scrolls one.
    KRXCarouselView* carousel() const;
    GXGridView* grid() const;

    // A carousel of batches between two edge fades.
    void configureCarouselAsPhotoContainer();
    // A grid inside a scroll control.
    void configureGridAsPhotoContainer();
    void focusGridControlAtIndex(int32_t index);

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXPhotoBatchBrowserView() override;

private:
    pf::Ref<GXPhotoBrowserHeaderControl> _header;
    pf::Ref<GXControl> _photoContainer;
    ContainerLayout _onContainerLayout;
    pf::Ref<GXCursorLayer> _cursorLayer;
    pf::Ref<KRXCursorTracker> _cursorTracker;
};
