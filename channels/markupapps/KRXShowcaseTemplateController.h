/*
 * Declares a showcase screen that is at once view controller, event delegate and key-value source.
 * An update from the document fills the modes, the items and the selection; events and the bound
 * carousel then change the mode and the selected index. A context ties a layout to its view and
 * carousel controller, and the container comes into use when there are two or more contexts.
 * updateWithViewElement has to run before view() can return anything.
 */
#pragma once

#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "channels/markupapps/KRXShowcaseTemplateViews.h"
#include "platform/foundation/KeyValueObserving.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXImageControl;
class GXImageProxy;
class KRXAppDocumentController;
class KRXCarouselView;
class KRXShowcaseDescriptionView;
class KRXShowcaseTemplateOneupView;
class KRXShowcaseTemplateView;
class KRXShowcaseTransitioningController;
class LKViewElement;
namespace pf {
class Notification;
}

// One mode of a showcase: its carousel layout, its view and the carousel's controller.
class KRXShowcaseModeContext final : public pf::Object {
public:
    KRXShowcaseModeContext(std::string layout, pf::Ref<KRXShowcaseTemplateView> view, pf::Ref<pf::Object> carousel)
        : _layout(std::move(layout)), _showcaseView(std::move(view)), _carouselControl(std::move(carousel)) {}

    // Identifies a mode across updates: updateWithViewElement matches on it to keep the current
    // mode and to reuse the carousel controller.
    const std::string& layout() const { return _layout; }
    const pf::Ref<KRXShowcaseTemplateView>& showcaseView() const { return _showcaseView; }
    const pf::Ref<pf::Object>& carouselControl() const { return _carouselControl; }

private:
    ~KRXShowcaseModeContext() override = default;
    std::string _layout;
    pf::Ref<KRXShowcaseTemplateView> _showcaseView;
    pf::Ref<pf::Object> _carouselControl;
};

// Holds the current mode's view of a showcase with two or more modes, at its full size.
class KRXShowcaseTemplateViewContainer final : public GXControl {
public:
    KRXShowcaseTemplateViewContainer() { setAcceptsFocus(true); }
    void layoutSubcontrols() override;

private:
    ~KRXShowcaseTemplateViewContainer() override = default;
};

// The screen of a showcase template: a carousel of items in up to two modes, coverflow and
// one-up. Select on an item steps forward a mode, Menu back; in one-up Down toggles the caption
// of the selected item, and a hint says so after every arrival. The load waits for the coverflow
// background picture. Main thread.
class KRXShowcaseTemplateController final : public KRXAppEventDelegate,
                                            public KRXAppViewController,
                                            public pf::KeyValueObserving {
public:
    // Both names are put on overlay controls and read back to tell which one is showing. kHintName
    // is also the key of the localised hint text.
    static constexpr const char* kCaptionName = "ShowcaseDescription";
    static constexpr const char* kHintName = "OneupDescriptiveText";
    static constexpr float kCaptionSeconds = 15;
    static constexpr float kHintSeconds = 8;

    KRXShowcaseTemplateController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);

    // KRXAppViewController.
    pf::Ref<GXControl> view() override;
    // Taken from the document's background element at the last update; null if it had none.
    pf::Ref<pf::Object> backgroundAudio() override { return _audioElement; }
    void loadWithCompletion(std::function<void()> completion) override;
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

    uint32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(uint32_t index);
    bool isDisabled() const { return _disabled; }
    // Changes just the flag, which decides whether the one-up hint appears. Whether views take
    // focus is settled in updateWithViewElement, which also sets the flag again from the document.
    void setDisabled(bool disabled) { _disabled = disabled; }
    uint32_t currentModeIndex() const { return _currentModeIndex; }
    const std::vector<pf::Ref<KRXShowcaseModeContext>>& modeContexts() const { return _modeContexts; }
    // Null with fewer than two modes; view() then returns the lone mode's own view.
    KRXShowcaseTemplateViewContainer* containerView() const { return _containerView.get(); }
    KRXShowcaseTransitioningController* transitioningController() const { return _transitioningController.get(); }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }
    // Set just while the coverflow background is awaited; null again once the picture has arrived
    // or failed.
    GXImageProxy* backgroundImageProxy() const { return _backgroundImageProxy.get(); }
    bool isLoadPending() const { return bool(_loadCompletion); }

    // pf::KeyValueObserving: "selectedIndex", which the current carousel is bound to.
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

    // KRXAppEventDelegate.
    bool _handleEventWithControl(GXEvent& event, GXControl& control) override;
    bool _handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control) override;

    void _imageUpdated(pf::Notification* notification);
    void _imageNotAvailable(pf::Notification* notification);

private:
    ~KRXShowcaseTemplateController() override;

    // Null before the first update and when an update gives no usable mode, so callers test it.
    KRXShowcaseModeContext* _currentModeContext() const;
    KRXCarouselView* currentCarouselView() const;
    KRXShowcaseTemplateOneupView* currentOneupView() const;
    bool _handleContainerEvent(GXEvent& event);
    bool _handleCarouselEvent(GXEvent& event);
    pf::Ref<GXImageControl> _backgroundImageViewFromProxy(GXImageProxy& proxy);
    void _performPostSelectionUpdates();
    void _performPostTransitioningUpdates();
    void _transitionToCurrentModeView();
    void _updateOneupDescription();
    void _displayShowcaseDescriptionOverlayForOneup();
    pf::Ref<GXControl> _oneupDescriptionViewForSelectedItem();
    void _displayDescriptiveOverlayForOneup();
    pf::Ref<KRXShowcaseDescriptionView> _showcaseDescriptionViewForSelectedItem();
    void bindCarousel(KRXCarouselView* carousel);
    void finishLoad();

    bool _disabled = false;
    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<KRXWeakEventDelegate> _weakEventDelegate;
    pf::Ref<KRXShowcaseTransitioningController> _transitioningController;
    pf::Ref<pf::Object> _audioElement;
    // In stepping order, as the document allows the layouts. An update replaces the whole list.
    std::vector<pf::Ref<KRXShowcaseModeContext>> _modeContexts;
    // Changed before the transition starts, so during a move it names the mode being entered.
    uint32_t _currentModeIndex = 0;
    pf::Ref<KRXShowcaseTemplateViewContainer> _containerView;
    std::vector<pf::Ref<LKViewElement>> _items;
    // Kept across updates. It may lie outside _items when the list is empty, so test the range
    // before indexing.
    uint32_t _selectedIndex = 0;
    // The last identifier acted on. It outlasts updates so that an unchanged document does not
    // move the selection again.
    std::optional<std::string> _autoHighlightIdentifier;
    pf::Ref<pf::Object> _headerControl;
    pf::IRef<GXImageProxy> _backgroundImageProxy;
    // Holds the callback while a load waits; finishLoad empties it before making the call.
    std::function<void()> _loadCompletion;
};
