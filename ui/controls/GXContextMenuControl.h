#pragma once

#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>
#include <vector>

class GXBoxListControl;
class GXContextMenuControl;
class GXProvider;

namespace pf {
class Timer;
}

inline constexpr const char* kGXContextMenuControlIdentifier = "GXContextMenuControlIdentifier";
inline constexpr const char* kGXContextMenuControlBecameVisible = "GXContextMenuControlBecameVisible";
inline constexpr const char* kGXContextMenuControlDismissed = "GXContextMenuControlDismissed";

// Told when a context menu has gone, once per closing.
class GXContextMenuControlDelegate {
public:
    virtual void contextMenuDidDismiss(GXContextMenuControl& menu) { (void)menu; }

protected:
    ~GXContextMenuControlDelegate() = default;
};

// The menu the context-menu button brings up over a screen: a box of entries that grows out of
// the start control and stands over the end control, above a dimmed part of the screen,
// posted as a dialog of its own. A detail menu can replace the first with a flip. An untouched
// menu closes itself after 300 s. One context menu is up at a time.
class GXContextMenuControl final : public GXControl, public KRXAutoDismissable {
public:
    static constexpr double kOpeningDuration = 0.24;
    static constexpr double kClosingDuration = 0.18;
    static constexpr double kFlipDuration = 0.5;
    static constexpr double kAutoDismissInterval = 300;

    GXContextMenuControl();

    pf::IRef<GXContextMenuControlDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXContextMenuControlDelegate> delegate) { _delegate = std::move(delegate); }
    const std::vector<pf::IRef<GXProvider>>& providers() const;
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    void setProvider(pf::IRef<GXProvider> provider);
    void setDetailProviderInitialSelection(pf::IRef<GXProvider> provider, int32_t selection);

    GXControl* startPositionControl() const { return _startPositionControl.get(); }
    void setStartPositionControl(GXControl* control) { _startPositionControl = pf::Ref<GXControl>(control); }
    GXControl* endPositionControl() const { return _endPositionControl.get(); }
    void setEndPositionControl(GXControl* control) { _endPositionControl = pf::Ref<GXControl>(control); }
    GXControl* dimControl() const { return _dimControl.get(); }
    void setDimControl(GXControl* control) { _dimControl = pf::Ref<GXControl>(control); }
    int32_t dimOption() const { return _dimOption; }
    void setDimOption(int32_t option);

    // Whether a context menu is posted (there is one at a time).
    bool isVisible() const;
    void setIsVisible(bool visible);
    bool showingDetailContextBox() const { return _showingDetailContextBox; }

    GXControl* dimPanel() const { return _dimPanel.get(); }
    GXControl* container() const { return _container.get(); }
    GXBoxListControl* contextBox() const { return _contextBox.get(); }
    GXBoxListControl* detailContextBox() const { return _detailContextBox.get(); }
    bool hasAutoDismissTimer() const { return bool(_autoDismissTimer); }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void controlWasDeactivated() override;
    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;

    pf::Rect _startPositionControlFrame();
    pf::Rect _endPositionControlFrame();
    pf::Rect _dimControlFrame();
    void _addAnimationsForDisplayState(bool open);
    void _flipToDetailContextMenu();
    void _flipToContextMenu();
    void _autoDismissTimerFired(pf::Timer* timer);
    void _dissmissAnimationComplete();
    void _dismiss();

private:
    ~GXContextMenuControl() override;
    pf::Rect cachedFrame(pf::Rect& cache, GXControl* control);
    pf::Rect dimmedFrame();
    void flip(GXBoxListControl& to, bool toDetail);

    pf::Ref<GXControl> _endPositionControl;
    pf::Ref<GXControl> _startPositionControl;
    pf::Ref<GXControl> _dimControl;
    pf::Ref<GXControl> _dimPanel;
    pf::Rect _endPositionControlFrameCache;
    pf::Rect _startPositionControlFrameCache;
    pf::Rect _dimControlFrameCache;
    pf::Ref<GXControl> _container;
    pf::Ref<GXBoxListControl> _contextBox;
    pf::Ref<GXBoxListControl> _detailContextBox;
    bool _showingDetailContextBox = false;
    int32_t _dimOption = 0;
    pf::Ref<pf::Timer> _autoDismissTimer;
    bool _allowAutoDismiss = true;
    int64_t _autoDismissIdx = 0;
    pf::IWeak<GXContextMenuControlDelegate> _delegate;
    // Whether the delegate has heard of the current closing.
    bool _delegateTold = false;
};
