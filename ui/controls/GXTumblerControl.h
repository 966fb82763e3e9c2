#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXImageControl;
class GXTumblerControl;
class KRXBindingAdaptor;
class KRXFadeLayer;
namespace pf {
class Timer;
}

class GXTumblerDataSource {
public:
    virtual ~GXTumblerDataSource() = default;
    virtual uint32_t itemCountForTumbler(GXTumblerControl& tumbler) = 0;
    virtual pf::Ref<GXControl> tumblerControlItemAtIndex(GXTumblerControl& tumbler, uint32_t index) = 0;
};

class GXTumblerDelegate {
public:
    virtual ~GXTumblerDelegate() = default;
    // Once when the user starts sliding through the items, not for every slide.
    virtual void tumblerControlDidTumble(GXTumblerControl&) {}
};

// One item of a list between a left and a right arrow. Left and Right (or a swipe) slide the
// items by one; the index the user stopped at is committed a moment later, reloading the items
// and writing the bound key path. It keeps at most five items: previous, current and next, and
// the two that are leaving while a slide runs.
class GXTumblerControl : public GXControl {
public:
    GXTumblerControl();

    static const std::string& CurrentItemIndexBinding();
    void bindCurrentItemIndexBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                              const std::string& keyPath,
                                                              const pf::Value& options = {});

    // Stored weakly; setting one reloads.
    void setDataSource(pf::IWeak<GXTumblerDataSource> dataSource);
    pf::IRef<GXTumblerDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDelegate(pf::IWeak<GXTumblerDelegate> delegate) { _delegate = std::move(delegate); }
    pf::IRef<GXTumblerDelegate> delegate() const { return _delegate.strongRef(); }

    void reload();
    uint32_t currentItemIndex() const { return _currentIndex; }
    void setCurrentItemIndex(uint32_t index);
    uint32_t currentTransientIndex() const { return _currentTransientIndex; }
    GXControl* currentItem() const { return _currentItem.get(); }
    GXControl* nextItem() const { return _nextItem.get(); }
    GXControl* prevItem() const { return _prevItem.get(); }
    GXImageControl* nextArrow() const { return _nextArrow.get(); }
    GXImageControl* prevArrow() const { return _prevArrow.get(); }
    pf::Timer* selectionChangeTimer() const { return _selectionChangeTimer.get(); }
    // The width the arrows, their blackouts and the fades take from the items.
    double itemPadding() const;

    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXTumblerControl() override;

private:
    pf::Ref<GXControl> _controlFromDataSourceAtIndex(int64_t index);
    bool _handleNextAnimated(bool animated);
    bool _handlePrevAnimated(bool animated);
    bool slide(bool forward, bool animated);
    void _selectionChangeTimerHandler(pf::Timer* timer);
    void _updateCurentIndexWithTransientIndex();
    void _updateBoundCurrentItemIndex();
    void dropSelectionChangeTimer();
    bool commitPending() const;
    void updateArrows();
    void insertItem(const pf::Ref<GXControl>& item);
    bool holdsItem(const GXControl* item) const;

    uint32_t _currentIndex = 0;
    uint32_t _itemCount = 0;
    pf::Ref<GXControl> _currentItem;
    pf::Ref<GXControl> _nextItem;
    pf::Ref<GXControl> _prevItem;
    pf::Ref<GXControl> _nextNextItem;
    pf::Ref<GXControl> _prevPrevItem;
    pf::Ref<KRXFadeLayer> _nextFade;
    pf::Ref<KRXFadeLayer> _prevFade;
    pf::Ref<GXControl> _nextBlackout;
    pf::Ref<GXControl> _prevBlackout;
    pf::Ref<GXImageControl> _nextArrow;
    pf::Ref<GXImageControl> _prevArrow;
    mutable pf::Size _sizeThatFits;
    pf::IWeak<GXTumblerDataSource> _dataSource;
    pf::IWeak<GXTumblerDelegate> _delegate;
    uint32_t _currentTransientIndex = 0;
    pf::Ref<pf::Timer> _selectionChangeTimer;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
