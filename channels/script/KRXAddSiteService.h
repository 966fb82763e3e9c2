#pragma once

#include "channels/script/KRXAddSiteEntry.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>
#include <vector>

class KRXVendorBag;
namespace pf {
class DispatchQueue;
}

// The sites the user added, kept in "ExtraInternetCategories.plist" in the application-support
// folder as an array of {"Name", "URL"} in the order they were added, and the fetching of a
// site's vendor bag. The file changes only through add, update and remove, each rewriting it
// whole (atomically, readable by this user only). Reads and writes run on the caller's thread.
class KRXAddSiteService {
public:
    // Lets the merchant coordinator read the sites' URLs. Once, at start-up.
    static void installStartupService();

    static std::vector<pf::Ref<KRXAddSiteEntry>> extraInternetSites();
    static void addExtraInternetSite(const pf::Ref<KRXAddSiteEntry>& entry);
    static void updateExtraInternetSiteWithNewSite(const pf::Ref<KRXAddSiteEntry>& oldEntry,
                                                   const pf::Ref<KRXAddSiteEntry>& newEntry);
    static void removeExtraInternetSite(const pf::Ref<KRXAddSiteEntry>& entry);

    // Fetches the site's bag on a global queue (https only, at most 1 MiB, 30 s) and delivers it
    // marked as loaded by the user, or null, once and always later, on `queue` (the main queue
    // when null).
    using BagCompletion = std::function<void(pf::Ref<KRXVendorBag> bag)>;
    static void loadVendorBagForSiteCompletionQueueCompletionHandler(const pf::Ref<KRXAddSiteEntry>& entry,
                                                                     pf::Ref<pf::DispatchQueue> queue,
                                                                     BagCompletion completion);

    static std::string _extraCategoriesPath();
    [[nodiscard]] static bool _writeEntriesToDisk(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries);
    static pf::Value _convertEntriesToDicts(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries);

    // The certificate authorities a site's TLS chain may also end at (the root's own, a test's).
    static void setExtraTrustAnchorFile(std::string path);
};
