#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>
#include <string>

class GXCursorControl;
class GXDotArrayControl;
class GXHeaderControl;
class GXImageControl;
class GXPageStripView;
class KRXImage;

// What a page strip asks of whoever fills it; the detail page is optional (nullopt: not
// answered, a present null: none for this page).
class GXPageStripViewDataSource {
public:
    virtual int32_t numberOfPagesInPageStripView(GXPageStripView&) = 0;
    virtual pf::Ref<GXControl> pageStripViewPageAtIndex(GXPageStripView&, int32_t index) = 0;
    virtual std::optional<pf::Ref<GXControl>> pageStripViewDetailedPageAtIndex(GXPageStripView&, int32_t) {
        return std::nullopt;
    }

protected:
    ~GXPageStripViewDataSource() = default;
};

// Told of selections and plays (nullopt: not handled) and asked for the slot offsets.
class GXPageStripViewDelegate {
public:
    virtual std::optional<bool> pageStripViewDidSelectPageAtIndex(GXPageStripView&, int32_t) { return std::nullopt; }
    virtual std::optional<bool> pageStripViewDidPlayPageAtIndex(GXPageStripView&, int32_t) { return std::nullopt; }
    virtual std::optional<double> xPagePositionOffsetForPageStripView(GXPageStripView&) { return std::nullopt; }
    virtual std::optional<double> yPagePositionOffsetForPageStripView(GXPageStripView&) { return std::nullopt; }
    virtual std::optional<double> yDetailedPagePositionOffsetForPageStripView(GXPageStripView&) {
        return std::nullopt;
    }

protected:
    ~GXPageStripViewDelegate() = default;
};

// A row of pages shown one at a time in the middle with its neighbours beside it; Left and
// Right on the middle page slide the row by one page (0.35 s). Events that arrive during a
// slide are consumed; the first is held and replayed when the slide ends, so a held button
// slides page after page. A header near the top, page dots near the bottom, an overlay over
// everything and an optional detail control on the middle page's lower edge.
class GXPageStripView : public GXControl {
public:
    GXPageStripView();
    static pf::Ref<GXPageStripView> pageStripView();

    pf::IRef<GXPageStripViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDataSource(pf::IWeak<GXPageStripViewDataSource> dataSource);
    pf::IRef<GXPageStripViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXPageStripViewDelegate> delegate) { _delegate = std::move(delegate); }

    int32_t selectedIndex() const { return _selectedIndex; }
    // Shown at the next reload.
    void setSelectedIndex(int32_t index) { _selectedIndex = index; }
    std::string title() const;
    void setTitle(const std::string& title);
    KRXImage* headerImage() const;
    void setHeaderImage(pf::Ref<KRXImage> image);
    KRXImage* overlayImage() const;
    void setOverlayImage(pf::Ref<KRXImage> image);
    bool isCursorHidden() const;
    void setCursorHidden(bool hidden);
    GXDotArrayControl* dotControl() const { return _dotControl.get(); }
    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    GXControl* descControl() const { return _descControl.get(); }
    bool isAnimating() const { return _isAnimating; }

    // The five slots, from two to the left to two to the right; null when empty.
    GXControl* prevPrevControl() const { return _prevPrevControl.get(); }
    GXControl* prevControl() const { return _prevControl.get(); }
    GXControl* selectedControl() const { return _selectedControl.get(); }
    GXControl* nextControl() const { return _nextControl.get(); }
    GXControl* nextNextControl() const { return _nextNextControl.get(); }

    pf::Point _prevPrevPos();
    pf::Point _prevPos();
    pf::Point _selectedPos();
    pf::Point _nextPos();
    pf::Point _nextNextPos();

    void reload();
    void layoutSubcontrols() override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    bool gxEventAction(GXEvent& event) override;

protected:
    ~GXPageStripView() override;

private:
    pf::Point _slotPosition(int32_t slot);
    bool _loadLeft();
    bool _loadRight();
    bool _slide(int32_t direction);
    void _animationFinished();
    void _insertPage(const pf::Ref<GXControl>& page);

    pf::IWeak<GXPageStripViewDataSource> _dataSource;
    pf::IWeak<GXPageStripViewDelegate> _delegate;
    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXCursorControl> _cursor;
    pf::Ref<GXDotArrayControl> _dotControl;
    pf::Ref<GXImageControl> _overlayImageControl;
    pf::Ref<GXControl> _descControl;
    int32_t _selectedIndex = 0;
    pf::Ref<GXControl> _prevPrevControl;
    pf::Ref<GXControl> _prevControl;
    pf::Ref<GXControl> _selectedControl;
    pf::Ref<GXControl> _nextControl;
    pf::Ref<GXControl> _nextNextControl;
    bool _isAnimating = false;
    pf::Ref<GXEvent> _skippedEvent;
};
