/*
 * Keeps the bag URL and the anchor file path in one process-wide record; the getters return copies
 * made under its mutex.
 */
#include "platform/store/QVStoreConfiguration.h"

namespace {

struct Configuration {
    std::mutex mutex;
    pf::URL bagURL;
    std::string anchors;
};

Configuration& configuration() {
    // Never deleted, so threads still running at exit find the mutex and values intact.
    static Configuration* shared = new Configuration;
    return *shared;
}

}  // namespace

pf::URL QVStoreConfiguration::bagURL() {
    std::lock_guard lock(configuration().mutex);
    return configuration().bagURL;
}

void QVStoreConfiguration::setBagURL(pf::URL url) {
    std::lock_guard lock(configuration().mutex);
    configuration().bagURL = std::move(url);
}

std::string QVStoreConfiguration::extraTrustAnchorFile() {
    std::lock_guard lock(configuration().mutex);
    return configuration().anchors;
}

void QVStoreConfiguration::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard lock(configuration().mutex);
    configuration().anchors = std::move(path);
}
