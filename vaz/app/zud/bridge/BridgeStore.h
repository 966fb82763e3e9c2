#pragma once

#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"

#include <string>

namespace duzuraz::zud {

// The bridge objects' items in the library's configuration store, kept deflated in Base64 where
// they are large, each within its budget.
class BridgeStore {
public:
    static std::string read(config::SystemKeys::Key key);
    static void write(config::SystemKeys::Key key, const std::string& value, bool secure);
    // "" when nothing is stored or the stored text does not inflate.
    static std::string readCompressed(config::SystemKeys::Key key);
    // An encoded form over the item's budget logs `warning` (with its size) in the secure-store
    // area and is refused: false, the old value kept.
    static bool writeCompressed(config::SystemKeys::Key key, const std::string& value,
                                config::SecureStoreBudget::Item budget, bool secure, const char* warning);
};

}  // namespace duzuraz::zud
