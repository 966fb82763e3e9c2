#pragma once

#include "store/catalog/KRXVideoStorePage.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/widgets/KRXSearchAgent.h"

#include <string>
#include <vector>

// The store search of a Movies or TV Shows search category: the page the bag names for the
// category, asked with the term under "term", answers the titles found (a store page). They come
// as one provider of rows, in the page's order; Select or Play on a row plays the title's
// preview. Without a store or a page for the category a search finds nothing, quietly. The terms
// searched are kept per category.
class KRXVideoStoreSearchAgent final : public KRXSearchAgent {
public:
    static constexpr size_t kMostResults = 25;

    KRXVideoStoreSearchAgent(pf::IRef<GXAppliance> appliance, std::string categoryIdentifier);

    void searchIgnoringCache(const std::string& term, bool ignoringCache) override;
    bool isNetworkDependent() const override { return true; }
    std::string searchKindName() const override { return _categoryIdentifier; }
    // The titles of the last search answered, in its order.
    const std::vector<KRXVideoStorePage::Title>& results() const { return _results; }

private:
    ~KRXVideoStoreSearchAgent() override = default;
    void _resultsRead(const std::string& term, std::vector<KRXVideoStorePage::Title> titles);

    pf::IWeak<GXAppliance> _appliance;
    const std::string _categoryIdentifier;
    std::vector<KRXVideoStorePage::Title> _results;
};
