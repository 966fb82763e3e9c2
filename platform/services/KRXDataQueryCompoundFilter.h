#pragma once

#include "platform/services/KRXDataQueryFilter.h"

#include <vector>

// Filters joined by kKRXDataQueryCompoundFilterOpAny (0) or …OpAll (1).
class KRXDataQueryCompoundFilter final : public KRXDataQueryFilter {
public:
    KRXDataQueryCompoundFilter(std::vector<pf::Ref<KRXDataQueryFilter>> dataFilters, int32_t op);

    const std::vector<pf::Ref<KRXDataQueryFilter>>& dataFilters() const { return _dataFilters; }
    int32_t compoundOp() const { return _compoundOp; }

    // An empty "any" matches nothing, an empty "all" everything.
    bool matchesObject(const KRXDataObject& object) const override;
    std::string description() const override;

private:
    ~KRXDataQueryCompoundFilter() override;
    const std::vector<pf::Ref<KRXDataQueryFilter>> _dataFilters;
    const int32_t _compoundOp;
};
