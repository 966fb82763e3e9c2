#pragma once

#include "platform/base/Object.h"

#include <string>

// The box's identity for the store.
class QVLockdown final : public pf::Object {
public:
    static pf::Ref<QVLockdown> sharedInstance();

    // 40 upper-case hexadecimal digits, stable for the box; derived from its serial number so
    // that no identifier has to be stored.
    std::string copyDeviceGUID() const;

    QVLockdown() = default;

private:
    ~QVLockdown() override = default;
};
