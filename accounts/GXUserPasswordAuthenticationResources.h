#pragma once

#include "accounts/GXAuthenticationResources.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>

// The texts of the user-name and password sign-in screens. Texts are the framework's localised
// strings; each subclass changes only the rows it has its own answer for.
class GXUserPasswordAuthenticationResources : public pf::Object, public GXAuthenticationResources {
public:
    GXUserPasswordAuthenticationResources() = default;
    static pf::Ref<GXUserPasswordAuthenticationResources> resources();

    std::optional<pf::Value> valueForKey(const std::string& key) const override;

    // The name to offer when the account has none yet; null when there is none.
    virtual pf::Value defaultUserName() const;

    enum class Kind { Text, Plain, None, Seconds, List };
    struct Row {
        const char* key;
        Kind kind;
        const char* value;
    };

protected:
    ~GXUserPasswordAuthenticationResources() override = default;

    // This class's own row of the key, or null to ask the class it derives from.
    virtual const Row* ownRow(const std::string& key) const;
    // Computed answers (images and the like) before the rows; nullopt when there is none.
    virtual std::optional<pf::Value> computedValue(const std::string& key) const;
    // The name stored under the resources' defaultUserNameKey in the shell's preferences.
    pf::Value storedDefaultUserName() const;
};

// The store's sign-in texts.
class KRXMusicStoreAuthenticationResources : public GXUserPasswordAuthenticationResources {
public:
    KRXMusicStoreAuthenticationResources();
    pf::Value defaultUserName() const override;

protected:
    ~KRXMusicStoreAuthenticationResources() override = default;
    const Row* ownRow(const std::string& key) const override;
};

// Lanshare's sign-in texts, with the offer to share the store's credentials.
class KRXLanshareAuthenticationResources : public KRXMusicStoreAuthenticationResources {
public:
    KRXLanshareAuthenticationResources();
    pf::Value defaultUserName() const override;

protected:
    ~KRXLanshareAuthenticationResources() override = default;
    const Row* ownRow(const std::string& key) const override;
    std::optional<pf::Value> computedValue(const std::string& key) const override;
};
