/*
 * Builds a focusable button whose left and right presses, from keys or touch, are posted as
 * notifications instead of going to the base button. The selection handler set at creation reports
 * each selection as handled.
 */
#include "ui/controls/GXPreviewBrowserControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

pf::Ref<GXPreviewBrowserControl> GXPreviewBrowserControl::previewBrowser() {
    const std::string title = "Browser";
    auto button = actionButtonWithTitleSubtitleBadge<GXPreviewBrowserControl>(&title, nullptr,
                                                                             nullptr);
    button->setAcceptsFocus(true);
    button->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<GXPreviewBrowserSelectionHandler>()));
    return button;
}

bool GXPreviewBrowserControl::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    const char* name = nullptr;
    if (action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft)
        name = GXPreviewBrowserPreviousButtonSelected;
    else if (action == kGXRemoteRightButton || action == kGXRemoteTouchRight)
        name = GXPreviewBrowserNextButtonSelected;
    // All other actions keep the base button's behaviour. A left or right action counts as handled
    // even if nobody observes the notification.
    if (!name) return GXButtonControl::gxEventAction(event);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
    return true;
}
