#include "platform/store/QVDevice.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVLockdown.h"

pf::Ref<QVDevice> QVDevice::currentDevice() {
    static pf::Ref<QVDevice>& device = pf::neverDestroyed(pf::make<QVDevice>());
    return device;
}

std::optional<std::string> QVDevice::storeFrontIdentifier() const {
    std::lock_guard lock(_mutex);
    return _storeFront;
}

void QVDevice::setStoreFrontIdentifier(std::optional<std::string> identifier) {
    {
        std::lock_guard lock(_mutex);
        if (_storeFront == identifier) return;
        _storeFront = std::move(identifier);
    }
    KRXPostNotificationOnMainThread(QVDeviceStoreFrontChangedNotification, pf::Ref<pf::Object>(this));
}

std::string QVDevice::softwareVersion() { return VIMMERA_VERSION_STRING; }

std::string QVDevice::userAgent() const {
    return pf::format("Vimmera/%@ (%@)", softwareVersion(), KRXDevice::hardwareModel());
}

std::string QVDevice::uniqueDeviceIdentifier() const { return QVLockdown::sharedInstance()->copyDeviceGUID(); }

bool QVDevice::supportsHighDefinition() const { return KRXDevice::supportsHighDefinition(); }

pf::HTTPHeaderFields QVDevice::storeFrontHeaders() const {
    pf::HTTPHeaderFields fields;
    if (auto storeFront = storeFrontIdentifier()) fields.set(QVHTTPHeaderStoreFront, *storeFront);
    return fields;
}
