#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

namespace duzuraz::config {

SystemDataListener::SystemDataListener(SystemData* systemData) {
    if (systemData) systemData->addListener(this);
}

SystemDataListener::~SystemDataListener() {
    if (mSystemData) mSystemData->removeListener(this);
}

void SystemDataListener::datumChanged(SystemDataKey::Key) {}

}  // namespace duzuraz::config
