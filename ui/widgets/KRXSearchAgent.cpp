/*
 * Keeps two stores for a search back end: the terms users searched for, in one process-wide table
 * keyed by searchKindName(), and the results of recent terms, held in each agent. A subclass runs
 * the search and ends it in postSearchComplete, which announces the providers to observers. Table
 * and agent have separate locks, and neither is held during the post. cacheSize() bounds both
 * stores through limit().
 */
#include "ui/widgets/KRXSearchAgent.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/widgets/KRXSearchTerm.h"

#include <algorithm>

namespace {

// The saved terms of every kind of agent, kept for the life of the process.
struct SearchTermTable {
    std::mutex lock;
    std::map<std::string, std::vector<pf::Ref<KRXSearchTerm>>, std::less<>> terms;
};

// Allocated once and never deleted, so no destructor runs at exit while another thread may still
// use the table.
SearchTermTable& _searchTermCache() {
    static SearchTermTable* table = new SearchTermTable;
    return *table;
}

}  // namespace

KRXSearchAgent::KRXSearchAgent() = default;
KRXSearchAgent::~KRXSearchAgent() = default;

void KRXSearchAgent::searchIgnoringCache(const std::string&, bool) {}

// Zero stays a real limit, which makes the callers store nothing; -1 becomes no value, which skips
// their eviction loops.
std::optional<size_t> KRXSearchAgent::limit() const {
    const int64_t size = cacheSize();
    if (size < 0) return std::nullopt;
    return size_t(size);
}

std::vector<pf::Ref<KRXSearchTerm>> KRXSearchAgent::savedSearchTerms() const {
    SearchTermTable& table = _searchTermCache();
    std::lock_guard guard(table.lock);
    // searchKindName() runs with the table locked, so an override must not call the saved-term
    // methods: the mutex is not recursive.
    auto found = table.terms.find(searchKindName());
    return found == table.terms.end() ? std::vector<pf::Ref<KRXSearchTerm>>() : found->second;
}

// The front of the list is the least recently used term and the first to go. With a limit of 5 and
// five terms saved, a new term drops the front one, while a term already saved only moves to the
// end.
void KRXSearchAgent::saveSearchTerm(const std::optional<std::string>& term) {
    const std::optional<size_t> most = limit();
    if (!term || most == size_t(0)) return;
    SearchTermTable& table = _searchTermCache();
    std::lock_guard guard(table.lock);
    std::vector<pf::Ref<KRXSearchTerm>>& list = table.terms[searchKindName()];
    auto same = std::find_if(list.begin(), list.end(), [&](const auto& saved) { return saved->searchTerm() == *term; });
    if (same != list.end()) {
        // Taken out and put back last, so that it stays last when the clock has not moved.
        pf::Ref<KRXSearchTerm> used = *same;
        list.erase(same);
        used->updateLastUsed();
        list.push_back(std::move(used));
    } else {
        while (most && !list.empty() && list.size() >= *most) list.erase(list.begin());
        list.push_back(KRXSearchTerm::searchTermWithString(*term));
    }
    // Stable, so that terms with equal times keep the order set above.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->lastUsed() < b->lastUsed(); });
}

void KRXSearchAgent::clearSavedSearchTerms() {
    SearchTermTable& table = _searchTermCache();
    std::lock_guard guard(table.lock);
    table.terms.erase(searchKindName());
}

void KRXSearchAgent::cacheResultsForSearchTerm(const pf::Value& results, const std::optional<std::string>& term) {
    const std::optional<size_t> most = limit();
    if (results.isNull() || !term || most == size_t(0)) return;
    std::lock_guard guard(_lock);
    while (most && !_resultsCacheTerms.empty() && _resultsCache.size() >= *most) {
        _resultsCache.erase(_resultsCacheTerms.front());
        _resultsCacheTerms.erase(_resultsCacheTerms.begin());
    }
    // Results for longer terms that begin with this one are older than what the user now typed.
    std::erase_if(_resultsCacheTerms, [&](const std::string& cached) {
        // A term also begins with itself, so its old entry goes too and the push below makes no
        // duplicate. Caching "ab" drops "ab" and "abc" but keeps "a".
        if (!cached.starts_with(*term)) return false;
        _resultsCache.erase(cached);
        return true;
    });
    _resultsCache[*term] = results;
    _resultsCacheTerms.push_back(*term);
}

pf::Value KRXSearchAgent::cachedResultsForSearchTerm(const std::string& term) const {
    std::lock_guard guard(_lock);
    auto found = _resultsCache.find(term);
    return found == _resultsCache.end() ? pf::Value() : found->second;
}

void KRXSearchAgent::purgeCache() {
    std::lock_guard guard(_lock);
    _resultsCache.clear();
    _resultsCacheTerms.clear();
}

std::vector<std::string> KRXSearchAgent::cachedSearchTerms() const {
    std::lock_guard guard(_lock);
    return _resultsCacheTerms;
}

std::vector<std::string> KRXSearchAgent::providerPriorityOrder() const {
    std::lock_guard guard(_lock);
    return _providerPriorityOrder;
}

void KRXSearchAgent::setProviderPriorityOrder(std::vector<std::string> order) {
    std::lock_guard guard(_lock);
    _providerPriorityOrder = std::move(order);
}

void KRXSearchAgent::postSearchComplete(const std::string& term, const std::vector<pf::IRef<GXProvider>>& providers,
                                        std::optional<bool> complete) {
    pf::Value resultSet = pf::Value::array();
    for (const auto& provider : providers)
        if (provider) resultSet.append(pf::Value(provider.object()));
    pf::Value userInfo = pf::Value::dictionary({{KRXSearchAgentSearchTermKey, term}, {KRXSearchAgentSearchResultSetKey, resultSet}});
    // Without a value the key is left out, and the search controller takes a missing flag as
    // complete.
    if (complete) userInfo.setObjectForKey(pf::Value(*complete), KRXSearchAgentResultSearchCompleteFlag);
    // An observer may let go of the last reference to the agent during the post.
    pf::Ref<KRXSearchAgent> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(KRXSearchAgentSearchCompleteNotification, this,
                                                                                 userInfo);
}
