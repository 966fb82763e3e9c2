#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXProvider;
class KRXSearchTerm;

// Posted by an agent (the sender) when results for a term are ready, from whatever thread the
// agent finished on. User info: the term, the result providers and, when more results for the
// same term are to follow, the completion flag NO.
inline constexpr const char* KRXSearchAgentSearchCompleteNotification = "KRXSearchAgentSearchCompleteNotification";
inline constexpr const char* KRXSearchAgentSearchTermKey = "KRXSearchAgentSearchTermKey";
inline constexpr const char* KRXSearchAgentSearchResultSetKey = "KRXSearchAgentSearchResultSetKey";
inline constexpr const char* KRXSearchAgentResultSearchCompleteFlag = "KRXSearchAgentResultSearchCompleteFlag";

// What an agent offers for the context menu of one result.
class KRXSearchContextMenuUtility {
public:
    // Called with the chosen menu row as sender.
    using Selection = std::function<void(pf::Object* sender)>;
    // None when the result has no menu.
    virtual pf::IRef<GXProvider> contextMenuProviderForObject(const pf::Value& object, Selection selection) = 0;
    virtual void handleSelectionForObjectSenderContext(const pf::Value& object, pf::Object* sender,
                                                       const pf::Value& context) = 0;

protected:
    ~KRXSearchContextMenuUtility() = default;
};

// The back end of a search screen. Each content source subclasses it and runs the search; the
// base keeps the terms the user searched for (one list per kind of agent, for the life of the
// process) and the results of recent terms (per agent). Any thread.
class KRXSearchAgent : public pf::Object {
public:
    KRXSearchAgent();

    void search(const std::string& term) { searchIgnoringCache(term, false); }
    // Starts a search that ends in postSearchComplete; the base does nothing.
    virtual void searchIgnoringCache(const std::string& term, bool ignoringCache);

    // How many terms are saved and results cached: -1 (or less) no limit, 0 neither.
    virtual int64_t cacheSize() const { return 5; }
    virtual bool showRecentSearches() const { return true; }
    virtual bool isNetworkDependent() const { return false; }
    virtual KRXSearchContextMenuUtility* contextMenuUtility() const { return nullptr; }
    // Plays a result at once; false when the agent does not.
    virtual bool handlePlayForObject(const pf::Value& object) {
        (void)object;
        return false;
    }
    // The name the saved terms are kept under: agents of one kind share their list.
    virtual std::string searchKindName() const { return "KRXSearchAgent"; }

    // Least recently used first.
    std::vector<pf::Ref<KRXSearchTerm>> savedSearchTerms() const;
    void saveSearchTerm(const std::optional<std::string>& term);
    void clearSavedSearchTerms();

    void cacheResultsForSearchTerm(const pf::Value& results, const std::optional<std::string>& term);
    // Null when nothing is cached for the term.
    pf::Value cachedResultsForSearchTerm(const std::string& term) const;
    void purgeCache();
    // The cached terms, oldest first.
    std::vector<std::string> cachedSearchTerms() const;

    std::vector<std::string> providerPriorityOrder() const;
    void setProviderPriorityOrder(std::vector<std::string> order);

protected:
    ~KRXSearchAgent() override;

    // Announces results for the term; `complete` false means more will follow.
    void postSearchComplete(const std::string& term, const std::vector<pf::IRef<GXProvider>>& providers,
                            std::optional<bool> complete = std::nullopt);

private:
    // The limit as the caches apply it: no limit for -1 and below.
    std::optional<size_t> limit() const;

    mutable std::mutex _lock;
    std::map<std::string, pf::Value, std::less<>> _resultsCache;
    std::vector<std::string> _resultsCacheTerms;
    std::vector<std::string> _providerPriorityOrder;
};
