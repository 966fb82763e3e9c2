/*
 * Takes snapshots of the store account, store front and locale, and compares or hashes them.
 * currentEnvironment gathers the values and hands them to the constructor; the members are const
 * from then on, so equality, hash and description read them without a lock. An absent text makes
 * two snapshots unequal yet still gives a hash, so equal hashes alone do not show equal
 * environments.
 */
#include "UniversalQueuemark/QMKUserEnvironment.h"

#include "platform/base/Digest.h"
#include "platform/base/Format.h"
#include "platform/base/Value.h"
#include "platform/services/Internationalization.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"

#include <unicode/uloc.h>

namespace {

// The box's language and region ("fr-FR"): the language code of the system language and the
// system country code; the language alone when the box names no region.
std::optional<std::string> currentLocaleIdentifier() {
    const std::string systemLanguage = pf::systemLanguage();
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(systemLanguage.c_str(), language, sizeof language, &status);
    // A code that fills the buffer exactly comes back unterminated with only a warning, which
    // U_FAILURE does not count as a failure, so it is tested apart. Without a language there is no
    // locale at all, even when the region is known.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || !language[0]) return std::nullopt;
    const std::string region = pf::systemCountryCode();
    if (region.empty()) return std::string(language);
    return pf::format("%s-%s", language, region.c_str());
}

uint32_t stringHash(const std::optional<std::string>& text, std::string_view standIn) {
    return pf::fnv1a32(text ? std::string_view(*text) : standIn);
}

}  // namespace

QMKUserEnvironment::QMKUserEnvironment(uint32_t protocolVersion, std::optional<std::string> DSID,
                                       std::optional<std::string> storeFrontIdentifier,
                                       std::optional<std::string> localeIdentifier)
    : _protocolVersion(protocolVersion), _DSID(std::move(DSID)),
      _storeFrontIdentifier(std::move(storeFrontIdentifier)), _localeIdentifier(std::move(localeIdentifier)) {}

std::optional<std::string> QMKUserEnvironment::currentDSID() {
    pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
    return account ? std::optional<std::string>(std::to_string(account->uniqueIdentifier())) : std::nullopt;
}

pf::Ref<QMKUserEnvironment> QMKUserEnvironment::currentEnvironment() {
    std::optional<std::string> DSID, storeFront;
    if (pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount()) {
        DSID = std::to_string(account->uniqueIdentifier());
        storeFront = account->storeFrontIdentifier();
    }
    // The account's store front comes first; the device's is used when there is no account or the
    // account's is absent or empty.
    if (!storeFront || storeFront->empty()) storeFront = QVDevice::currentDevice()->storeFrontIdentifier();
    return pf::make<QMKUserEnvironment>(kProtocolVersion, std::move(DSID), std::move(storeFront),
                                        currentLocaleIdentifier());
}

bool QMKUserEnvironment::isEqualToEnvironment(const QMKUserEnvironment* other) const {
    if (!other || other->_protocolVersion != _protocolVersion) return false;
    auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
        return a && b && *a == *b;
    };
    return same(_DSID, other->_DSID) && same(_storeFrontIdentifier, other->_storeFrontIdentifier) &&
           same(_localeIdentifier, other->_localeIdentifier);
}

bool QMKUserEnvironment::isEqual(const pf::Object& other) const {
    // An environment equals itself even with a text absent, where isEqualToEnvironment would
    // answer false.
    if (&other == this) return true;
    auto* environment = dynamic_cast<const QMKUserEnvironment*>(&other);
    return environment && isEqualToEnvironment(environment);
}

uint32_t QMKUserEnvironment::_hashForStoreStuff() const {
    return stringHash(_DSID, "DSID") ^ stringHash(_storeFrontIdentifier, "storefront");
}

uint32_t QMKUserEnvironment::stableHash() const {
    uint32_t localeHash = _localeIdentifier ? pf::fnv1a32(*_localeIdentifier) : 0;
    return _protocolVersion ^ _hashForStoreStuff() ^ localeHash;
}

size_t QMKUserEnvironment::hash() const { return stableHash(); }

std::string QMKUserEnvironment::description() const {
    pf::Value fields = pf::Value::dictionary({
        {"protocol version:", int64_t(_protocolVersion)},
        {"dsid", _DSID ? "<redacted>" : ""},
        {"storefront", _storeFrontIdentifier.value_or("")},
        {"locale", _localeIdentifier.value_or("")},
        {"hash", int64_t(stableHash())},
    });
    return pf::format("<%@: %p %@>", std::string("QMKUserEnvironment"), static_cast<const void*>(this), fields);
}
