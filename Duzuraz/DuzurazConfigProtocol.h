#pragma once

#include "Duzuraz/ParsableExecutable.h"
#include "platform/base/Object.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// What a configuration document is read into: a table from document tag to the item that takes
// the tag's text, each item's target being the configuration itself. BuiltinConfig is one; an
// embedding application may name another (DuzurazConfigClassRegistry).
class DuzurazConfigProtocol : public DuzurazKeyValueCoding {
public:
    // A new table on every call.
    virtual std::map<std::string, pf::Ref<ParsableExecutable>> parsableItems() = 0;

protected:
    ~DuzurazConfigProtocol() = default;
};

// The custom configuration classes by name. The start parameter "CustomDuzurazConfigClass" can
// only pick one of these: a name from outside never makes the facade build anything else.
class DuzurazConfigClassRegistry {
public:
    using Factory = std::function<pf::IRef<DuzurazConfigProtocol>()>;

    // A null factory takes the name out.
    static void registerClass(const std::string& name, Factory factory);
    static Factory factoryNamed(const std::string& name);

private:
    static std::mutex& lock();
    static std::map<std::string, Factory>& factories();
};
