#pragma once

#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace duzuraz::config {

// The library's key-value store in memory: a plain and a secure map of texts, typed access to
// the named keys, and a lock whose outermost release persists what changed (in Configuration).
class TransientConfiguration : public DURAdiroz::Lock, private Noncopyable {
public:
    using Map = std::map<std::string, std::string>;

    TransientConfiguration() = default;
    ~TransientConfiguration() override = default;

    DZErrors lock() override;
    // Writes the maps first when this is the outermost hold and something changed.
    DZErrors unlock() override;
    DZErrors tryLock() override;

    virtual void initialize();
    virtual void load(Map& plain, Map& secure);
    virtual void store(Map& plain, Map& secure);

    std::string getByAccount(const std::string& account, const std::string& name);
    std::string getByAccount(const std::string& account, UserKeys::Key key) {
        return getByAccount(account, UserKeys::toString(key));
    }
    void setByAccount(const std::string& account, const std::string& name, const std::string& value, bool secure);
    void setByAccount(const std::string& account, UserKeys::Key key, const std::string& value, bool secure) {
        setByAccount(account, UserKeys::toString(key), value, secure);
    }
    bool hasByAccount(const std::string& account, const std::string& name);
    void unsetByAccount(const std::string& account, const std::string& name);

    template <typename T>
    T get(UserKeys::Key key) {
        return fromText<T>(getByAccount(currentAccount(), UserKeys::toString(key)));
    }
    template <typename T>
    T get(SystemKeys::Key key) {
        return fromText<T>(getByAccount(kSystemAccount, SystemKeys::toString(key)));
    }
    template <typename T>
    void set(UserKeys::Key key, const T& value, bool secure) {
        setByAccount(currentAccount(), UserKeys::toString(key), toText(value), secure);
    }
    template <typename T>
    void set(SystemKeys::Key key, const T& value, bool secure) {
        setByAccount(kSystemAccount, SystemKeys::toString(key), toText(value), secure);
    }
    void set(SystemKeys::Key key, const char* value, bool secure) {
        setByAccount(kSystemAccount, SystemKeys::toString(key), std::string(value ? value : ""), secure);
    }
    bool has(SystemKeys::Key key) { return hasByAccount(kSystemAccount, SystemKeys::toString(key)); }
    void unset(UserKeys::Key key) { unsetByAccount(currentAccount(), UserKeys::toString(key)); }

    // Empties both maps and writes them at once.
    void clear();
    // Removes every entry of one device account.
    void clear(const std::string& account);
    uint32_t calculateUserSpace();

    bool isDirty();

    static constexpr const char* kSystemAccount = "s";

protected:
    static std::string composeKey(const std::string& account, const std::string& name);
    static std::string currentAccount();

    template <typename T>
    static std::string toText(const T& value) {
        if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(value);
        else
            return DURAdiroz::lexicalCast<std::string>(value);
    }
    template <typename T>
    static T fromText(const std::string& text) {
        if constexpr (std::is_same_v<T, std::string>)
            return text;
        else if constexpr (std::is_same_v<T, bool>)
            return text == "true" || DURAdiroz::lexicalCast<int64_t>(text) != 0;
        else
            return DURAdiroz::lexicalCast<T>(text);
    }

    DURAdiroz::Mutex mMutex;
    bool mDirty = false;
    Map mPlainEntries;
    Map mSecureEntries;
};

}  // namespace duzuraz::config
