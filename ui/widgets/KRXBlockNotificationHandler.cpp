/*
 * Passes notifications from the default centre to one replaceable closure; the handler registers
 * itself as the observer for each name and forwards what arrives.
 */
#include "ui/widgets/KRXBlockNotificationHandler.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

// The observer is removed first, so that no notification can reach a handler that is going away.
KRXBlockNotificationHandler::~KRXBlockNotificationHandler() {
    stopObservingAll();
    _block = nullptr;
}

void KRXBlockNotificationHandler::startObservingNotificationNameObject(const std::string& name,
                                                                        const pf::Object* sender) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXBlockNotificationHandler::_notification, name, sender);
    _listening = true;
}

void KRXBlockNotificationHandler::stopObservingAll() {
    // This drops the observer for all names and senders at once; single names cannot be dropped.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _listening = false;
}

void KRXBlockNotificationHandler::_notification(pf::Notification* notification) {
    if (!_block) return;
    // The closure may release the handler or replace itself; both outlive the call.
    pf::Ref<KRXBlockNotificationHandler> keepAlive(this);
    Block block = _block;
    block(notification);
}
