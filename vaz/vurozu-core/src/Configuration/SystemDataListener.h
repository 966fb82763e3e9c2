#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataKey.h"

namespace duzuraz::config {

class SystemData;

// Told synchronously, on the changing thread, when a datum of its SystemData changes. It must
// not register or unregister listeners from datumChanged.
class SystemDataListener {
public:
    explicit SystemDataListener(SystemData* systemData = nullptr);
    virtual ~SystemDataListener();
    SystemDataListener(const SystemDataListener&) = delete;
    SystemDataListener& operator=(const SystemDataListener&) = delete;

    virtual void datumChanged(SystemDataKey::Key key);

    SystemData* systemData() const { return mSystemData; }

private:
    friend class SystemData;
    SystemData* mSystemData = nullptr;
};

}  // namespace duzuraz::config
