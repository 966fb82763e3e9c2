#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// What takes values by key: a start parameter or a configuration item is assigned to its target
// under the item's key, through the setter of that key, with the setter's effects.
class DuzurazKeyValueCoding {
public:
    // False for a key the target does not know.
    virtual bool setValueForKey(const pf::Value& value, const std::string& key) = 0;
    // The value under the key; none for an unknown or unset key.
    virtual pf::Value valueForKey(const std::string& key) const { return pf::Value(); }

protected:
    ~DuzurazKeyValueCoding() = default;
};

// One entry of a table of named values: the target that receives the value, the key it is
// stored under and the kind of value it takes.
class ParsableExecutable final : public pf::Object {
public:
    enum class ArgumentClass { None, String, URL, Number };

    ParsableExecutable() = default;
    ParsableExecutable(pf::IRef<DuzurazKeyValueCoding> target, std::string ivarName, ArgumentClass argumentClass);

    const pf::IRef<DuzurazKeyValueCoding>& target() const { return _target; }
    void setTarget(pf::IRef<DuzurazKeyValueCoding> target) { _target = std::move(target); }
    const std::string& ivarName() const { return _ivarName; }
    void setIvarName(std::string name) { _ivarName = std::move(name); }
    ArgumentClass argumentClass() const { return _argumentClass; }
    void setArgumentClass(ArgumentClass argumentClass) { _argumentClass = argumentClass; }

    // Whether the value is of the entry's class (any value without one); booleans are numbers, and
    // a URL is a text that parses as one.
    bool acceptsValue(const pf::Value& value) const;

private:
    ~ParsableExecutable() override = default;

    pf::IRef<DuzurazKeyValueCoding> _target;
    std::string _ivarName;
    ArgumentClass _argumentClass = ArgumentClass::None;
};
