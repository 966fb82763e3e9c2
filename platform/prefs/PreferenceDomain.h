#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// One preference file: an XML property list whose root is a dictionary. Reads come from memory;
// changes stay pending in memory until synchronize(), which takes the file's lock, re-reads what
// other processes wrote, lays the pending changes over it and writes the result atomically. A
// file that cannot be read as a dictionary is set aside (renamed with ".corrupt") and logged, so
// it is never silently replaced by an empty domain. Thread-safe.
class PreferenceDomain final : public Object {
public:
    explicit PreferenceDomain(std::string path);

    const std::string& path() const { return _path; }

    Value copyValue(std::string_view key);
    // A null value removes the key. Values without a property-list form (objects, nulls inside
    // containers) are refused and logged; the call answers false.
    bool setValue(std::string_view key, Value value);
    Value::Dictionary copyAll();
    std::vector<std::string> keys();

    [[nodiscard]] bool synchronize(Ref<Error>* error = nullptr);
    // For an owner that finds a well-formed file it cannot use: the file is set aside as an
    // unreadable one is, and the domain starts empty, its pending changes dropped.
    void setAsideUnusableFile(const std::string& reason);

    std::string description() const override;

private:
    ~PreferenceDomain() override;

    void loadIfNeeded();
    // Reads the file into `values`; a file that is not a property-list dictionary counts as
    // empty and, when the caller holds the lock, is set aside. Answers false only when the file
    // exists but cannot be read at all.
    bool readFile(Value::Dictionary& values, bool holdsLock, Ref<Error>* error);
    void setAside(const std::string& reason);
    Value::Dictionary mergedValues() const;

    mutable std::mutex _mutex;
    const std::string _path;
    bool _loaded = false;
    Value::Dictionary _values;  // the file as last read
    std::map<std::string, std::optional<Value>, std::less<>> _pending;  // nullopt: removal
};

}  // namespace pf
