#pragma once

#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataKey.h"
#include "vaz/vurozu-core/src/Utilities/NetworkType.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz::config {

class Configuration;
class SystemDataListener;

// The library's device and session data: where the service is and how payloads are protected,
// what the device says of itself, the parameters the service hands down, and the records kept
// between runs. Changes of watched data are announced to the registered listeners.
class SystemData {
public:
    enum EncryptionType { NULL_ENCRYPTION = 0, TEST_ENCRYPTION = 1, FULL_ENCRYPTION = 2 };
    using ParameterMap = std::map<std::string, std::string>;
    using Bytes = std::vector<uint8_t>;
    // The DuzurazID and the secure DuzurazID, as the service sent them.
    using IdPair = std::pair<std::string, std::string>;

    static constexpr const char* kDefaultZadoUrl = "https://zado.duzuraz.com/zado/controller";

    SystemData();
    virtual ~SystemData();
    SystemData(const SystemData&) = delete;
    SystemData& operator=(const SystemData&) = delete;

    void addListener(SystemDataListener* listener);
    void removeListener(SystemDataListener* listener);

    virtual std::string zadoUrl();
    virtual void setZadoUrl(const std::string& url);
    virtual EncryptionType encryptionType();
    virtual void setEncryptionType(EncryptionType type);
    virtual int32_t authenticationType();
    virtual std::string esn();
    virtual std::string softwareVersion();
    virtual std::string uiVersion();
    virtual void setUIVersion(const std::string& version);
    virtual uint32_t certificationVersion();
    virtual uint32_t systemTime();
    virtual void setServerTime(uint32_t serverTime);
    virtual uint32_t predictedServerTime();
    virtual void setXid(uint64_t xid);
    virtual uint64_t xid();
    virtual void setNetType(const std::string& type);
    virtual std::string netType();
    virtual void setInterfaceMap(const util::NetworkType::InterfaceMap& interfaces);
    virtual util::NetworkType::InterfaceMap interfaceMap();
    virtual std::string nasToken();
    virtual void setNasToken(const std::string& token);
    virtual std::vector<std::string> languagePreferences();
    virtual void setLanguagePreferences(const std::vector<std::string>& languages);
    virtual std::vector<std::pair<std::string, std::string>> playbackSessionParams();
    virtual void setPlaybackSessionParams(const std::vector<std::pair<std::string, std::string>>& params);
    virtual uint32_t retryControl();
    virtual void setRetryControl(uint32_t value);
    virtual uint32_t minTimeout();
    virtual void setMinTimeout(uint32_t value);
    virtual uint32_t logInterval();
    virtual void setLogInterval(uint32_t value);
    virtual uint32_t maxLogSize();
    virtual void setMaxLogSize(uint32_t value);
    virtual int32_t logLevel();
    virtual void setLogLevel(int32_t value);
    virtual bool sendHeartbeats();
    virtual void setSendHeartbeats(bool value);
    virtual uint32_t heartbeatInterval();
    virtual void setHeartbeatInterval(uint32_t seconds);
    virtual uint32_t testDriverAddress();
    virtual void setTestDriverAddress(uint32_t address);
    virtual void setTestDriverAddress(const std::string& dotted);
    virtual bool isTestDriverAddress(uint32_t address);
    virtual void addServiceFile(const std::string& file);
    virtual std::vector<std::string> serviceFiles();
    virtual void setServiceParameters(const std::string& service, const ParameterMap& parameters);
    virtual ParameterMap serviceParameters(const std::string& service);
    // Tickets are bearer credentials: they live in the protected map and are never logged.
    virtual bool isRegistered();
    virtual bool isRegistered(const std::string& account);
    virtual Bytes cTicket();
    virtual uint64_t cTicketExpiration();
    virtual void setAuthData(const Bytes& ticket, const IdPair& cookie, uint64_t expiration);
    // The same without a cookie pair: the one the device holds stays, also one stored meanwhile by
    // another exchange (a device-token answer beside a ticket renewal).
    void setAuthTicket(const Bytes& ticket, uint64_t expiration);
    virtual void setPersistentAuthData(const std::string& account, const Bytes& ticket, uint64_t expiration);
    // Held in memory only, for the current device account; an empty ticket with 0 clears.
    virtual void setMticket(const Bytes& ticket, uint64_t expiration);
    virtual void setLticket(const Bytes& ticket, uint64_t expiration);
    virtual Bytes mTicket();
    virtual uint64_t mTicketExpiration();
    virtual Bytes lTicket();
    virtual IdPair duzurazIDCookie();
    virtual void setDuzurazIDCookie(const IdPair& cookie);
    virtual IdPair duzurazID();
    virtual IdPair duzurazID(const std::string& account);
    virtual void setDuzurazID(const IdPair& id);
    // The current device account; "" (stored as "0") for none.
    virtual std::string currentDeviceAccount();
    virtual void setCurrentDeviceAccount(const std::string& account);
    virtual std::string streamDownloadSpeedRecord();
    virtual void setStreamDownloadSpeedRecord(const std::string& record);
    virtual std::string pipelineDetectionResults();
    virtual void setPipelineDetectionResults(const std::string& record);
    virtual std::string playbackFailureRecord();
    virtual void setPlaybackFailureRecord(const std::string& record);
    virtual std::string sessionFeatureRecord();
    virtual void setSessionFeatureRecord(const std::string& record);
    virtual std::string appTrustStore();
    virtual std::string appTrustStoreB64();
    virtual void setAppTrustStore(const std::string& trustStore);
    virtual std::string appTrustStoreHash();
    virtual bool certStatusEnable();
    // Whether the service has asked that a certificate whose revocation status cannot be found
    // be refused: false until an answer has carried the flag, unlike certStatusEnable.
    virtual bool certStatusEnforced();
    virtual void setCertStatusEnable(bool enable);
    virtual uint32_t certPermissiveWindow();
    virtual void setCertPermissiveWindow(uint32_t window);
    virtual uint32_t certVccFlushCache();
    virtual void setCertVccFlushCache(uint32_t flush);
    virtual Bytes crlOcspValidCertCache();
    virtual void setCrlOcspValidCertCache(const Bytes& cache);
    virtual Bytes crlOcspCertErrorCache();
    virtual void setCrlOcspCertErrorCache(const Bytes& cache);

    // Taken directly by the control protocol, the library and the account switch.
    DURAdiroz::ReadWriteLock mAuthLock;

protected:
    void notifyListeners(SystemDataKey::Key key);

private:
    // The ticket and its expiration, and the cookie pair when one is given.
    void storeAuthData(const Bytes& ticket, const IdPair* cookie, uint64_t expiration);
    template <typename T>
    void setAndAnnounce(T& datum, const T& value, SystemDataKey::Key key);
    // A copy of `datum` taken under the data lock.
    template <typename T>
    T readLocked(const T& datum) {
        DURAdiroz::ScopedLock guard(mDataMutex);
        return datum;
    }
    void reset();
    std::string storedTrustStore();
    // The certificate-status flag as the service last sent it; none before it has.
    std::optional<bool> storedCertStatusEnable();
    Bytes storedCache(SystemKeys::Key key);
    void storeCache(SystemKeys::Key key, const Bytes& cache, SecureStoreBudget::Item budget, const char* warning,
                    SystemDataKey::Key announce);

    DURAdiroz::Mutex mListenersMutex;
    std::set<SystemDataListener*> mListeners;
    DURAdiroz::Mutex mDataMutex;
    DURAdiroz::Mutex mCertMutex;
    std::shared_ptr<Configuration> mConfiguration;

    std::string mZadoUrl;
    EncryptionType mEncryptionType = FULL_ENCRYPTION;
    uint64_t mXid = 0;
    std::string mNetType;
    util::NetworkType::InterfaceMap mInterfaceMap;
    std::vector<std::pair<std::string, std::string>> mPlaybackSessionParams;
    uint32_t mRetryControl = 0;
    uint32_t mMinTimeout = 20;
    uint32_t mLogInterval = 60;
    uint32_t mMaxLogSize = 8000000;
    int32_t mLogLevel = 0;
    int64_t mServerTimeOffset = 0;
    bool mSendHeartbeats = false;
    uint32_t mHeartbeatInterval = 600;
    uint32_t mTestDriverAddress = 0;
    std::vector<std::string> mServiceFiles;
    std::map<std::string, ParameterMap> mServiceParameters;
    std::string mNasToken;  // under mAuthLock
    IdPair mDuzurazIdCookie;
    std::string mCurrentDeviceAccount;
    Bytes mMTicket;  // under mAuthLock, as the two below
    uint64_t mMTicketExpiration = 0;
    Bytes mLTicket;
    uint64_t mLTicketExpiration = 0;
    std::string mTrustStoreHash;  // under mCertMutex
};

// Holds the process-wide SystemData from the library's start to its teardown.
class SystemDataRegistry {
public:
    static SystemDataRegistry& instance();
    std::shared_ptr<SystemData> get();
    // Replaces (and so destroys) the held object; null empties the registry.
    void reset(std::unique_ptr<SystemData> systemData = nullptr);

private:
    DURAdiroz::Mutex mMutex;
    std::shared_ptr<SystemData> mSystemData;
};

}  // namespace duzuraz::config
