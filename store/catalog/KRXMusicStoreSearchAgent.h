#pragma once

#include "platform/foundation/URL.h"
#include "ui/widgets/KRXSearchAgent.h"

#include <string>

class GXMerchant;

// The store search of one kind of item (the podcasts channel's): a GET of the base address with
// the term under "term", with the store's identity only when the address is one of the store's
// own hosts, and the answer's "items" as one provider of the store's rows. An answer that cannot
// be read finds nothing; every search ends with exactly one completion.
class KRXMusicStoreSearchAgent final : public KRXSearchAgent {
public:
    static constexpr double kTimeout = 30;
    static constexpr size_t kMostResults = 50;

    KRXMusicStoreSearchAgent(std::string baseURLString, pf::Ref<GXMerchant> merchant);

    void searchIgnoringCache(const std::string& term, bool ignoringCache) override;
    bool isNetworkDependent() const override { return true; }
    std::string searchKindName() const override { return "KRXMusicStoreSearchAgent"; }
    const std::string& baseURLString() const { return _baseURLString; }
    // The address asked for a term.
    pf::URL searchURLForTerm(const std::string& term) const;
    // The items of the last search answered, in its order.
    const std::vector<pf::Value>& results() const { return _results; }

private:
    ~KRXMusicStoreSearchAgent() override;
    void _resultsRead(const std::string& term, std::vector<pf::Value> items);

    const std::string _baseURLString;
    const pf::Ref<GXMerchant> _merchant;
    std::vector<pf::Value> _results;
};
