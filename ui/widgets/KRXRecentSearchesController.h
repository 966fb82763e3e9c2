#pragma once

#include "ui/controllers/GXMediaMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <vector>

class KRXSearchAgent;

// The list of an agent's recent searches, least recently used first, under a row that clears
// them. Choosing a term announces it (KRXRecentSearchTermSelectedNotification) and closes the list.
class KRXRecentSearchesController final : public GXMediaMenuController, public GXMenuListItemProvider {
public:
    explicit KRXRecentSearchesController(pf::Ref<KRXSearchAgent> agent);
    static pf::Ref<KRXRecentSearchesController> initWithSearchAgent(pf::Ref<KRXSearchAgent> agent);

    const std::vector<pf::Value>& recentSearches() const { return _recentSearches; }
    KRXSearchAgent* searchAgent() const { return _searchAgent.get(); }

    int64_t itemCount() override { return int64_t(_recentSearches.size()); }
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    std::optional<std::string> titleForRow(int64_t row) override;
    float heightForRow(int64_t row) override;
    bool rowSelectable(int64_t) override { return true; }
    void itemSelected(int64_t row) override;

private:
    ~KRXRecentSearchesController() override;
    void rebuildRows();
    const pf::Value& rowObject(int64_t row) const;

    std::vector<pf::Value> _recentSearches;
    pf::Ref<KRXSearchAgent> _searchAgent;
};
