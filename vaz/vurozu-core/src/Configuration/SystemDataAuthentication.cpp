// The authentication and certificate-status half of SystemData: tickets per device account,
// the DuzurazID, the NAS token, the current account, the trust store and the revocation-check
// settings and caches.
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"

namespace duzuraz::config {

using DURAdiroz::ScopedLock;
using DURAdiroz::ScopedReadWriteLock;

namespace {
constexpr bool kRead = false;
constexpr bool kWrite = true;

std::string textOf(const SystemData::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
SystemData::Bytes bytesOf(const std::string& text) { return SystemData::Bytes(text.begin(), text.end()); }

uint64_t numberOf(const std::string& text) {
    return text.empty() ? 0 : DURAdiroz::lexicalCast<uint64_t>(text);
}
}  // namespace

std::string trustStoreHash(const std::string& trustStore) {
    rodo::Digester digester(rodo::DigestAlgo::SHA256());
    digester.init();
    digester.update(trustStore);
    return textOf(DURAdiroz::Base64::encode(digester.final()));
}

std::string SystemData::nasToken() {
    ScopedReadWriteLock guard(mAuthLock, kRead);
    return mNasToken;
}

void SystemData::setNasToken(const std::string& token) {
    ScopedReadWriteLock guard(mAuthLock, kWrite);
    mNasToken = token;
}

bool SystemData::isRegistered() { return !cTicket().empty(); }

bool SystemData::isRegistered(const std::string& account) {
    ScopedReadWriteLock guard(mAuthLock, kRead);
    return !mConfiguration->getByAccount(account, UserKeys::CTicket).empty();
}

SystemData::Bytes SystemData::cTicket() {
    ScopedReadWriteLock guard(mAuthLock, kRead);
    return bytesOf(mConfiguration->get<std::string>(UserKeys::CTicket));
}

uint64_t SystemData::cTicketExpiration() {
    ScopedReadWriteLock guard(mAuthLock, kRead);
    return numberOf(mConfiguration->get<std::string>(UserKeys::CTicketExpiration));
}

void SystemData::setAuthData(const Bytes& ticket, const IdPair& cookie, uint64_t expiration) {
    storeAuthData(ticket, &cookie, expiration);
}

void SystemData::setAuthTicket(const Bytes& ticket, uint64_t expiration) { storeAuthData(ticket, nullptr, expiration); }

void SystemData::storeAuthData(const Bytes& ticket, const IdPair* cookie, uint64_t expiration) {
    const bool wasRegistered = isRegistered();
    bool ticketChanged = false;
    bool expirationChanged = false;
    {
        ScopedReadWriteLock auth(mAuthLock, kWrite);
        {
            ScopedLock configuration(*mConfiguration);
            const std::string given = textOf(ticket);
            ticketChanged = mConfiguration->get<std::string>(UserKeys::CTicket) != given;
            // Written even when equal: a ticket still kept in the plain map moves to the protected one.
            mConfiguration->set(UserKeys::CTicket, given, true);
            if (numberOf(mConfiguration->get<std::string>(UserKeys::CTicketExpiration)) != expiration) {
                mConfiguration->set(UserKeys::CTicketExpiration, expiration, false);
                expirationChanged = true;
            }
        }
        if (cookie) setDuzurazIDCookie(*cookie);
    }
    const bool registered = !ticket.empty();
    if (auto control = systemcontrol::SystemControlRegistry::getSystemControl()) control->setRegistered(registered);
    if (registered != wasRegistered)
        util::EventDispatcher::publish(registered ? util::EventDispatcher::Registered
                                                  : util::EventDispatcher::Deregistered);
    if (ticketChanged) notifyListeners(SystemDataKey::CTicket);
    if (expirationChanged) notifyListeners(SystemDataKey::CTicketExpiration);
}

void SystemData::setPersistentAuthData(const std::string& account, const Bytes& ticket, uint64_t expiration) {
    ScopedReadWriteLock auth(mAuthLock, kWrite);
    ScopedLock configuration(*mConfiguration);
    mConfiguration->setByAccount(account, UserKeys::CTicket, textOf(ticket), true);
    const std::string text = std::to_string(expiration);
    if (mConfiguration->getByAccount(account, UserKeys::CTicketExpiration) != text)
        mConfiguration->setByAccount(account, UserKeys::CTicketExpiration, text, false);
}

void SystemData::setMticket(const Bytes& ticket, uint64_t expiration) {
    ScopedReadWriteLock auth(mAuthLock, kWrite);
    mMTicket = ticket;
    mMTicketExpiration = expiration;
}

void SystemData::setLticket(const Bytes& ticket, uint64_t expiration) {
    ScopedReadWriteLock auth(mAuthLock, kWrite);
    mLTicket = ticket;
    mLTicketExpiration = expiration;
}

SystemData::Bytes SystemData::mTicket() {
    ScopedReadWriteLock auth(mAuthLock, kRead);
    return mMTicket;
}

uint64_t SystemData::mTicketExpiration() {
    ScopedReadWriteLock auth(mAuthLock, kRead);
    return mMTicketExpiration;
}

SystemData::Bytes SystemData::lTicket() {
    ScopedReadWriteLock auth(mAuthLock, kRead);
    return mLTicket;
}

SystemData::IdPair SystemData::duzurazIDCookie() { return readLocked(mDuzurazIdCookie); }

void SystemData::setDuzurazIDCookie(const IdPair& cookie) {
    {
        ScopedLock guard(mDataMutex);
        if (mDuzurazIdCookie == cookie) return;
        mDuzurazIdCookie = cookie;
    }
    notifyListeners(SystemDataKey::DuzurazIdCookie);
}

SystemData::IdPair SystemData::duzurazID() { return duzurazID(currentDeviceAccount()); }

SystemData::IdPair SystemData::duzurazID(const std::string& account) {
    return {mConfiguration->getByAccount(account, UserKeys::DuzurazId),
            mConfiguration->getByAccount(account, UserKeys::SecureDuzurazId)};
}

void SystemData::setDuzurazID(const IdPair& id) {
    if (duzurazID() == id) return;
    {
        ScopedLock configuration(*mConfiguration);
        mConfiguration->set(UserKeys::DuzurazId, id.first, true);
        mConfiguration->set(UserKeys::SecureDuzurazId, id.second, true);
    }
    notifyListeners(SystemDataKey::DuzurazId);
}

std::string SystemData::currentDeviceAccount() { return readLocked(mCurrentDeviceAccount); }

void SystemData::setCurrentDeviceAccount(const std::string& account) {
    {
        ScopedReadWriteLock auth(mAuthLock, kWrite);
        {
            ScopedLock guard(mDataMutex);
            if (mCurrentDeviceAccount == account) return;
            mCurrentDeviceAccount = account;
        }
        // The movie and license tickets belong to the account that got them.
        mMTicket.clear();
        mMTicketExpiration = 0;
        mLTicket.clear();
        mLTicketExpiration = 0;
    }
    notifyListeners(SystemDataKey::CurrentDeviceAccount);
    notifyListeners(SystemDataKey::CTicket);
    notifyListeners(SystemDataKey::CTicketExpiration);
}

std::string SystemData::storedTrustStore() {
    const std::string stored = mConfiguration->get<std::string>(SystemKeys::AppTrustStore);
    std::string trustStore;
    if (!stored.empty() && util::StringCompressor::inflateB64(trustStore, stored) != DZErr_OK) trustStore.clear();
    return trustStore;
}

std::string SystemData::appTrustStore() {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    return storedTrustStore();
}

std::string SystemData::appTrustStoreB64() { return DURAdiroz::Base64::encode(appTrustStore()); }

std::string SystemData::appTrustStoreHash() {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    return mTrustStoreHash;
}

void SystemData::setAppTrustStore(const std::string& trustStore) {
    {
        ScopedLock configuration(*mConfiguration);
        ScopedLock guard(mCertMutex);
        const std::string hash = trustStoreHash(trustStore);
        if (hash == mTrustStoreHash) return;
        std::string stored;
        util::StringCompressor::deflateB64(stored, trustStore);
        if (stored.size() > SecureStoreBudget::budgetedSpace(SecureStoreBudget::TrustStore))
            DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "WARNING: app trust store exceeds budgeted size: %lu",
                                  static_cast<unsigned long>(stored.size()));
        mConfiguration->set(SystemKeys::AppTrustStore, stored, false);
        mTrustStoreHash = hash;
        if (storedTrustStore() != trustStore)
            DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "ERROR: appTrustStore save failed");
    }
    notifyListeners(SystemDataKey::AppTrustStore);
}

std::optional<bool> SystemData::storedCertStatusEnable() {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    if (!mConfiguration->has(SystemKeys::CertStatusEnable)) return std::nullopt;
    return mConfiguration->get<std::string>(SystemKeys::CertStatusEnable) == "true";
}

bool SystemData::certStatusEnable() { return storedCertStatusEnable().value_or(true); }

bool SystemData::certStatusEnforced() { return storedCertStatusEnable().value_or(false); }

void SystemData::setCertStatusEnable(bool enable) {
    if (mConfiguration->has(SystemKeys::CertStatusEnable) && certStatusEnable() == enable) return;
    mConfiguration->set(SystemKeys::CertStatusEnable, enable ? "true" : "false", false);
    notifyListeners(SystemDataKey::CertStatusEnable);
}

uint32_t SystemData::certPermissiveWindow() {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    return static_cast<uint32_t>(numberOf(mConfiguration->get<std::string>(SystemKeys::CertPermissiveWindow)));
}

void SystemData::setCertPermissiveWindow(uint32_t window) {
    if (certPermissiveWindow() == window) return;
    mConfiguration->set(SystemKeys::CertPermissiveWindow, window, false);
    notifyListeners(SystemDataKey::CertPermissiveWindow);
}

uint32_t SystemData::certVccFlushCache() {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    return static_cast<uint32_t>(numberOf(mConfiguration->get<std::string>(SystemKeys::CertVccFlushCache)));
}

void SystemData::setCertVccFlushCache(uint32_t flush) {
    if (certVccFlushCache() == flush) return;
    mConfiguration->set(SystemKeys::CertVccFlushCache, flush, false);
    notifyListeners(SystemDataKey::CertVccFlushCache);
}

SystemData::Bytes SystemData::storedCache(SystemKeys::Key key) {
    ScopedLock configuration(*mConfiguration);
    ScopedLock guard(mCertMutex);
    const std::string stored = mConfiguration->get<std::string>(key);
    std::string cache;
    if (!stored.empty() && util::StringCompressor::inflateB64(cache, stored) != DZErr_OK) cache.clear();
    return bytesOf(cache);
}

void SystemData::storeCache(SystemKeys::Key key, const Bytes& cache, SecureStoreBudget::Item budget,
                            const char* warning, SystemDataKey::Key announce) {
    if (storedCache(key) == cache) return;
    std::string stored;
    util::StringCompressor::deflateB64(stored, textOf(cache));
    if (stored.size() > SecureStoreBudget::budgetedSpace(budget))
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "WARNING: %s exceeds budgeted size: %lu", warning,
                              static_cast<unsigned long>(stored.size()));
    mConfiguration->set(key, stored, true);
    notifyListeners(announce);
}

SystemData::Bytes SystemData::crlOcspValidCertCache() { return storedCache(SystemKeys::CertValidCache); }
void SystemData::setCrlOcspValidCertCache(const Bytes& cache) {
    storeCache(SystemKeys::CertValidCache, cache, SecureStoreBudget::CertValidCache, "CRL_OCSP_VALID_CACHE",
               SystemDataKey::CrlOcspValidCertCache);
}

SystemData::Bytes SystemData::crlOcspCertErrorCache() { return storedCache(SystemKeys::CertErrorCache); }
void SystemData::setCrlOcspCertErrorCache(const Bytes& cache) {
    storeCache(SystemKeys::CertErrorCache, cache, SecureStoreBudget::CertErrorCache, "CRL_OCSP_ERROR_CACHE",
               SystemDataKey::CrlOcspCertErrorCache);
}

}  // namespace duzuraz::config
