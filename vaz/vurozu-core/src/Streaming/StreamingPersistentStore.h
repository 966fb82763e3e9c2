#pragma once

#include "vaz/vurozu-core/src/Streaming/IPersistentStore.h"

#include <string>

namespace duzuraz::mediacontrol {

// The streaming side's values across playbacks, kept as the system data's three stored records.
class StreamingPersistentStore : public ase::IPersistentStore {
public:
    std::string loadValue(PersistentStoreKey key) override;
    void saveValue(PersistentStoreKey key, const std::string& value) override;
};

}  // namespace duzuraz::mediacontrol
