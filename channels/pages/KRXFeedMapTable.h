#pragma once

#include "platform/base/Object.h"

#include <map>
#include <mutex>
#include <string>

// A table with strong keys and weak values: an entry stops answering when its object goes.
class KRXFeedMapTable final : public pf::Object {
public:
    KRXFeedMapTable() = default;

    pf::Ref<pf::Object> objectForKey(const std::string& key) const;
    void setObjectForKey(const pf::Ref<pf::Object>& object, const std::string& key);

private:
    ~KRXFeedMapTable() override = default;

    mutable std::mutex _lock;
    std::map<std::string, pf::Weak<pf::Object>> _entries;
};
