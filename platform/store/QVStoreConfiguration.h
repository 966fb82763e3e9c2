#pragma once

#include "platform/foundation/URL.h"

#include <mutex>
#include <string>

// Which store service the box talks to. Nothing is configured on a box without a store: the bag
// stays invalid and every store request fails at once with QVErrorCodeNotAvailable.
class QVStoreConfiguration {
public:
    // The https URL of the signed store URL bag; a null URL (the default) means no store.
    static pf::URL bagURL();
    static void setBagURL(pf::URL url);

    // A PEM file of extra certificates trusted beside the system's for store requests. Only test
    // programs set it: a store of its own CA is never reachable otherwise.
    static std::string extraTrustAnchorFile();
    static void setExtraTrustAnchorFile(std::string path);

    static bool isStoreConfigured() { return !bagURL().isNull(); }
};
