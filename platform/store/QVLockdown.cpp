#include "platform/store/QVLockdown.h"

#include "platform/base/Digest.h"
#include "platform/services/KRXDevice.h"

pf::Ref<QVLockdown> QVLockdown::sharedInstance() {
    static pf::Ref<QVLockdown>& lockdown = pf::neverDestroyed(pf::make<QVLockdown>());
    return lockdown;
}

std::string QVLockdown::copyDeviceGUID() const {
    // Salted so that the GUID does not reveal the serial number it stands for.
    return pf::hexString(pf::sha1("vimmera-device-guid:" + KRXDevice::serialNumber()), true);
}
