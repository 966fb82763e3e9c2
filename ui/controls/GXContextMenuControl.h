#pragma once

#include "ui/core/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <vector>

class GXContextMenuControl;
class GXProvider;

// Told when a context menu goes away by itself (chosen entry, automatic dismissal).
class GXContextMenuControlDelegate {
public:
    virtual void contextMenuDidDismiss(GXContextMenuControl& menu) { (void)menu; }

protected:
    ~GXContextMenuControlDelegate() = default;
};

// The menu a held centre button brings up over a screen: the entries of its providers in order,
// placed between a start and an end control, optionally dimming a control below it. A visible
// menu is posted as a dialog of its own, so that it has the focus (and the rest of the held
// button's events) while it is up.
class GXContextMenuControl final : public GXControl, public KRXAutoDismissable {
public:
    GXContextMenuControl();

    pf::IRef<GXContextMenuControlDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXContextMenuControlDelegate> delegate) {
        _delegate = std::move(delegate);
    }
    const std::vector<pf::IRef<GXProvider>>& providers() const { return _providers; }
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    GXControl* startPositionControl() const { return _startPositionControl.strongRef().get(); }
    void setStartPositionControl(GXControl* control) { _startPositionControl = pf::Weak<GXControl>(control); }
    GXControl* endPositionControl() const { return _endPositionControl.strongRef().get(); }
    void setEndPositionControl(GXControl* control) { _endPositionControl = pf::Weak<GXControl>(control); }
    GXControl* dimControl() const { return _dimControl.strongRef().get(); }
    void setDimControl(GXControl* control) { _dimControl = pf::Weak<GXControl>(control); }
    int32_t dimOption() const { return _dimOption; }
    void setDimOption(int32_t option) { _dimOption = option; }

    bool isVisible() const { return _visible; }
    void setIsVisible(bool visible);

    GXProvider* detailProvider() const { return _detailProvider.get(); }
    int32_t initialSelection() const { return _initialSelection; }
    void setDetailProviderInitialSelection(pf::IRef<GXProvider> provider, int32_t selection);

    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    // Hides the menu and tells the delegate.
    bool autoDismiss() override;

private:
    ~GXContextMenuControl() override;

    pf::IWeak<GXContextMenuControlDelegate> _delegate;
    std::vector<pf::IRef<GXProvider>> _providers;
    pf::Weak<GXControl> _startPositionControl;
    pf::Weak<GXControl> _endPositionControl;
    pf::Weak<GXControl> _dimControl;
    int32_t _dimOption = 0;
    bool _visible = false;
    pf::IRef<GXProvider> _detailProvider;
    int32_t _initialSelection = 0;
    bool _allowAutoDismiss = true;
    std::string _dialogIdentifier;
};
