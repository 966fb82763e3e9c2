#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXCursorControl;
class GXGridView;
class GXPanelControl;
class GXPhotoBrowserBannerButton;
class GXPhotoBrowserHeaderControl;
class GXScrollControl;

// Looks of a photo browser view.
inline constexpr int32_t KRXPhotoBrowserViewStyleAlbum = 0;
inline constexpr int32_t KRXPhotoBrowserViewStyleAlbumWithSlideshow = 1;
inline constexpr int32_t KRXPhotoBrowserViewStyleAllPhotos = 2;
inline constexpr int32_t KRXPhotoBrowserViewStyleEvents = 3;
inline constexpr int32_t KRXPhotoBrowserViewStyleFaces = 4;

// A photo header over a scrolling grid of thumbnails. The owner sets the grid's data source and
// delegate and places the Slideshow button (styles 1 and 2 have one) among the header's buttons.
// In the faces look the header scrolls with the grid. Main thread.
class KRXPhotoBrowserView : public GXControl {
public:
    explicit KRXPhotoBrowserView(int32_t style);
    static pf::Ref<KRXPhotoBrowserView> photoBrowserViewWithStyle(int32_t style);

    GXPhotoBrowserHeaderControl* headerView() const { return _headerView.get(); }
    GXPhotoBrowserBannerButton* slideshowButton() const { return _slideshowButton.get(); }
    GXGridView* gridView() const { return _gridView.get(); }
    GXScrollControl* scrollControl() const { return _scrollControl.get(); }
    GXCursorControl* cursorControl() const { return _cursorControl.get(); }
    int32_t style() const { return _style; }
    // Takes effect when the controls are made, at the first layout.
    void setStyle(int32_t style) { _style = style; }

    // Focuses that grid item and scrolls to it at once.
    void focusControlAtIndex(int32_t index);
    void layoutSubcontrols() override;

protected:
    ~KRXPhotoBrowserView() override;

private:
    void _setupControls();

    pf::Ref<GXPhotoBrowserHeaderControl> _headerView;
    pf::Ref<GXPhotoBrowserBannerButton> _slideshowButton;
    pf::Ref<GXGridView> _gridView;
    pf::Ref<GXScrollControl> _scrollControl;
    pf::Ref<GXCursorControl> _cursorControl;
    int32_t _style = 0;
};
