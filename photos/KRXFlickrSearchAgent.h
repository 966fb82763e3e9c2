#pragma once

#include "ui/widgets/KRXSearchAgent.h"

#include <set>
#include <string>

namespace pf {
class Notification;
}

// Turns a photo-sharing search into one photo provider: the monitor runs the search, and the
// agent wraps the photos found in a search collection (identifier
// KRXFlickrSearchResultsCollectionID, titled with the term). A search that finds nothing, or
// fails, completes with no provider. Main thread.
class KRXFlickrSearchAgent final : public KRXSearchAgent {
public:
    KRXFlickrSearchAgent() = default;
    // The cache flag does not apply: every search asks the service.
    void searchIgnoringCache(const std::string& term, bool ignoringCache) override;
    std::string searchKindName() const override { return "KRXFlickrSearchAgent"; }
    bool isNetworkDependent() const override { return true; }

private:
    ~KRXFlickrSearchAgent() override;
    void _searchComplete(pf::Notification* notification);

    std::set<std::string> _pendingTerms;
};
