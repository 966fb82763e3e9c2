#include "vaz/app/zud/bridge/StorageBridge.h"

#include "vaz/app/zud/bridge/BridgeStore.h"

namespace duzuraz::zud {

namespace {

const DzObject::PropertyInfo kProperties[] = {
    {"data", DzObject::ReadWrite},
    {nullptr, 0},
};

}  // namespace

StorageBridge::StorageBridge(DzObject* parent) : DzObject(Storage, "storage", parent, kProperties, nullptr) {}

bool StorageBridge::getProperty(int index, Variant* value) const {
    if (index != 0) return false;
    *value = Variant(BridgeStore::readCompressed(config::SystemKeys::Storage));
    return true;
}

bool StorageBridge::setProperty(int index, const Variant& value) {
    if (index != 0 || value.isNull()) return false;
    // What the facade keeps here may be its own secrets: the secure map.
    return BridgeStore::writeCompressed(config::SystemKeys::Storage, value.value<std::string>(),
                                        config::SecureStoreBudget::UserSpace, true,
                                        "WARNING: StorageBridge exceeds budgeted size: %lu");
}

}  // namespace duzuraz::zud
