#include "vaz/app/zud/bridge/BridgeStore.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"

namespace duzuraz::zud {

std::string BridgeStore::read(config::SystemKeys::Key key) {
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    return configuration ? configuration->get<std::string>(key) : std::string();
}

void BridgeStore::write(config::SystemKeys::Key key, const std::string& value, bool secure) {
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    if (!configuration) return;
    // The outermost unlock writes the change through.
    DURAdiroz::ScopedLock flush(*configuration);
    configuration->set(key, value, secure);
}

std::string BridgeStore::readCompressed(config::SystemKeys::Key key) {
    const std::string stored = read(key);
    std::string text;
    if (stored.empty() || util::StringCompressor::inflateB64(text, stored) != DZErr_OK) return std::string();
    return text;
}

bool BridgeStore::writeCompressed(config::SystemKeys::Key key, const std::string& value,
                                  config::SecureStoreBudget::Item budget, bool secure, const char* warning) {
    std::string encoded;
    if (util::StringCompressor::deflateB64(encoded, value) != DZErr_OK) return false;
    if (encoded.size() > config::SecureStoreBudget::budgetedSpace(budget)) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, warning, static_cast<unsigned long>(encoded.size()));
        return false;
    }
    write(key, encoded, secure);
    return true;
}

}  // namespace duzuraz::zud
