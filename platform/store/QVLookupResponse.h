#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <vector>

class QVLookupItem;

// A store lookup answer: {"results": {id: item dictionary}}.
class QVLookupResponse final : public pf::Object {
public:
    explicit QVLookupResponse(const pf::Value& responseDictionary);
    // The items in the order of their identifiers' text; entries that are no dictionary are left out.
    const std::vector<pf::Ref<QVLookupItem>>& allItems() const { return _items; }
    pf::Ref<QVLookupItem> itemForIdentifier(const std::string& identifier) const;

private:
    ~QVLookupResponse() override;
    std::vector<pf::Ref<QVLookupItem>> _items;
    pf::Value _results;
};
