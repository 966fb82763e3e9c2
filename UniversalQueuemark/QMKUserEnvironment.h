#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

// Who and where the user is, as far as the watch-list service cares, taken at one moment: the
// store account, the store front, the language and region, and the client's protocol version.
// Its hash is stored beside the cached configuration and compared after a restart, so it is
// built only from hashes that give the same value in every run.
class QMKUserEnvironment : public pf::Object {
public:
    static constexpr uint32_t kProtocolVersion = 40;

    QMKUserEnvironment(uint32_t protocolVersion, std::optional<std::string> DSID,
                       std::optional<std::string> storeFrontIdentifier,
                       std::optional<std::string> localeIdentifier);

    // A new snapshot of the active store account, the store front and the current locale.
    static pf::Ref<QMKUserEnvironment> currentEnvironment();
    // The active store account's identifier in decimal; none without an account.
    static std::optional<std::string> currentDSID();

    uint32_t protocolVersion() const { return _protocolVersion; }
    const std::optional<std::string>& DSID() const { return _DSID; }
    const std::optional<std::string>& storeFrontIdentifier() const { return _storeFrontIdentifier; }
    const std::optional<std::string>& localeIdentifier() const { return _localeIdentifier; }

    // A null text on either side makes two environments unequal, so two snapshots without an
    // account never count as the same user.
    bool isEqualToEnvironment(const QMKUserEnvironment* other) const;
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    uint32_t stableHash() const;
    // The DSID shows only whether there is one: descriptions reach logs.
    std::string description() const override;

protected:
    ~QMKUserEnvironment() override = default;

private:
    uint32_t _hashForStoreStuff() const;

    const uint32_t _protocolVersion;
    const std::optional<std::string> _DSID;
    const std::optional<std::string> _storeFrontIdentifier;
    const std::optional<std::string> _localeIdentifier;
};
