#pragma once

#include "ui/controllers/GXViewHosting.h"
#include "ui/core/controls/GXControl.h"

#include <string>

class GXCursorControl;
class GXImageControl;
class KRXBindingAdaptor;
class KRXFadeLayer;
class KRXNavigationBar;
class KRXNavigationBarPresentationView;

class KRXNavigationBarPresentationViewDelegate {
public:
    virtual void navigationBarPresentationViewWillAppear(
        KRXNavigationBarPresentationView& view) = 0;
    virtual void navigationBarPresentationViewWillDisappear(
        KRXNavigationBarPresentationView& view) = 0;

protected:
    ~KRXNavigationBarPresentationViewDelegate() = default;
};

// A full-screen holder of one content control with a navigation bar that slides
// in over its top edge: Up (or Menu) that the content does not take brings the
// bar in and focuses it, pushing the content down by the bar's height unless
// the content shows a header of its own or Up would still move inside it; Down
// or Select on the bar puts it away and gives the focus back.
class KRXNavigationBarPresentationView : public GXControl, public GXViewHosting {
public:
    KRXNavigationBarPresentationView();

    KRXNavigationBar* navigationBar() const { return _navigationBar.get(); }
    pf::IWeak<KRXNavigationBarPresentationViewDelegate> delegate() const { return _delegate; }
    void setDelegate(pf::IWeak<KRXNavigationBarPresentationViewDelegate> delegate) {
        _delegate = std::move(delegate);
    }
    GXControl* content() const;
    void setContent(GXControl* content);
    void hostControl(GXControl* control) override { setContent(control); }

    static const std::string& ContentViewAvailibilityBinding();
    void bindContentViewAvailibilityBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                                      const std::string& keyPath,
                                                                      const pf::Value& options);
    void updateBoundContentViewAvailibility() { setNeedsLayout(); }

    GXControl* container() const { return _container.get(); }
    GXImageControl* topPanelShadow() const { return _topPanelShadow.get(); }
    KRXFadeLayer* bottomFader() const { return _bottomFader.get(); }

    void layoutSubcontrols() override;
    void updateViewLayout();
    bool gxEventAction(GXEvent& event) override;
    bool focusDirectlyOnControl(GXControl* control) override;
    void controlWasFocused() override;

protected:
    ~KRXNavigationBarPresentationView() override;

    static GXCursorControl* _findCursor(GXControl* control);
    void _updateRepositioning();
    bool _canShowTopPanelInPopUp();
    bool _currentContentHasHeader() const;

private:
    void setContentCursorInactive(bool inactive);
    void showBar();
    void hideBar();

    pf::Ref<GXImageControl> _topPanelShadow;
    pf::Ref<GXControl> _container;
    // Fades the bottom tenth of the screen out while the content is pushed down.
    pf::Ref<KRXFadeLayer> _bottomFader;
    bool _topPanelInPopUp = false;
    pf::Ref<KRXNavigationBar> _navigationBar;
    pf::IWeak<KRXNavigationBarPresentationViewDelegate> _delegate;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
