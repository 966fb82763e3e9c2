#pragma once

#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "ui/controllers/GXViewController.h"

#include <memory>
#include <optional>
#include <string>

class GXMerchant;
class KRXJSContext;

// One tab of a navigation bar whose page asks the channel's script for each tab's page: while
// the script is asked it shows a waiting screen; the script's answer (a document, or an error
// text) then takes this tab's place on the tab's stack. A tab left before the answer tells the
// script's event "onCancel", once. Main thread; the event is touched only inside the script
// context.
class KRXNavigationItemController final : public GXViewController {
public:
    KRXNavigationItemController();

    const pf::Ref<KRXFeedNavigationItemElement>& navigationItemElement() const { return _navigationItemElement; }
    void setNavigationItemElement(pf::Ref<KRXFeedNavigationItemElement> element) { _navigationItemElement = std::move(element); }
    const pf::Ref<GXController>& childController() const { return _childController; }
    void setChildController(pf::Ref<GXController> controller) { _childController = std::move(controller); }
    // The source URL the page's script runs under, so that its errors name the page.
    void setScriptSourceURL(std::string url) { _scriptSourceURL = std::move(url); }

    void wasPushed() override;
    void wasPopped() override;

    void _loadChildController();
    // Puts the child page, or an alert of the error, in this tab's place.
    void _presentControllerOrError(const std::optional<std::string>& error);
    void _callJavaScriptOnCancelHandler();

    // What the script's event holds; only the script context's own execution reads or writes it.
    struct EventSlot;

protected:
    ~KRXNavigationItemController() override;

private:
    pf::Ref<KRXJSContext> scriptContext() const;
    pf::Ref<GXMerchant> merchant() const;
    std::string cannotProcessText() const;
    void clearEventInContext();

    pf::Ref<KRXFeedNavigationItemElement> _navigationItemElement;
    pf::Ref<GXController> _childController;
    std::string _scriptSourceURL;
    std::shared_ptr<EventSlot> _lastEvent;
};
