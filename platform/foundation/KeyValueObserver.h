#pragma once

#include <string>

namespace pf {

class Object;
class Value;

// What a key-value observer implements (beside its pf::Object base). The change is a dictionary
// with kKeyValueChangeKindKey and, as the options asked, kKeyValueChangeNewKey and
// kKeyValueChangeOldKey; `context` is the pointer given when observing.
class KeyValueObserver {
public:
    virtual void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                             Object* object, const Value& change,
                                                             void* context) = 0;

protected:
    ~KeyValueObserver() = default;
};

}  // namespace pf
