/*
 * Holds the one screen reader the process shares and posts a notification when its enabled state
 * really changes.
 */
#include "ui/accessibility/GXSayline.h"

#include "platform/foundation/NotificationCenter.h"

namespace {
pf::Ref<GXSayline>& sharedSlot() {
    static pf::Ref<GXSayline>* slot = new pf::Ref<GXSayline>(pf::make<GXSayline>());
    return *slot;
}
}  // namespace

GXSayline* GXSayline::shared() { return sharedSlot().get(); }

void GXSayline::setShared(pf::Ref<GXSayline> sayline) {
    // Null installs a fresh base reader, whose speak() does nothing, so shared() still has an
    // object to return.
    sharedSlot() = sayline ? std::move(sayline) : pf::make<GXSayline>();
}

void GXSayline::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(SaylineEnabledNotification, this);
}
