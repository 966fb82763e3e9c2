#pragma once

#include "media/model/GXMediaProvider.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <mutex>
#include <string>

// Load statuses, also error codes of the framework's domain.
inline constexpr int32_t kGXMediaProviderStatusNetworkUnavailable = 440;
inline constexpr int32_t kGXMediaProviderStatusIdle = 441;
inline constexpr int32_t kGXMediaProviderStatusLoading = 442;
inline constexpr int32_t kGXMediaProviderStatusLoaded = 443;
inline constexpr int32_t kGXMediaProviderStatusUnloading = 444;
inline constexpr int32_t kGXMediaProviderStatusUnloaded = 445;
inline constexpr int32_t kGXMediaProviderStatusLoadFailed = 446;

// Posted (object: the provider) when the status becomes 442 to 446.
inline constexpr const char* kGXMediaProviderLoading = "kGXMediaProviderLoading";
inline constexpr const char* kGXMediaProviderLoaded = "kGXMediaProviderLoaded";
inline constexpr const char* kGXMediaProviderUnloading = "kGXMediaProviderUnloading";
inline constexpr const char* kGXMediaProviderUnloaded = "kGXMediaProviderUnloaded";
inline constexpr const char* kGXMediaProviderLoadFaied = "kGXMediaProviderLoadFaied";

// Loading a media source; each answers the status after the call.
class GXMediaLoading {
public:
    virtual int32_t load() = 0;
    virtual int32_t loadWithUsernamePassword(const std::string& username, const std::string& password) = 0;
    virtual int32_t unload() = 0;

protected:
    ~GXMediaLoading() = default;
};

// The base of the shell's media sources: a load status with a notice for each change, and
// object queries answered by filtering and sorting what the subclass supplies. Queried and
// loaded from worker threads too, so its state is under a recursive lock (the query calls the
// subclass while holding it). A loading subclass calls unloadIfLoaded() in its own destructor:
// the base's destructor cannot reach the subclass's unload.
class GXBaseMediaProvider : public pf::Object, public GXMediaProvider, public GXMediaLoading {
public:
    GXBaseMediaProvider() = default;
    // An error of the framework's domain for the provider's error code, none for 0.
    static pf::Ref<pf::Error> errorStateOfProvider(const GXBaseMediaProvider& provider);

    pf::Value providerID() const override { return {}; }
    pf::Value providerName() const override { return providerID(); }
    pf::Value mediaTypes() const override { return pf::Value::array(); }
    // The subclass's source of objects.
    virtual pf::Value mediaForEntityName(const std::string& entityName);
    virtual int32_t errorCodeForProvider() const { return 0; }
    bool autoload() const override { return false; }
    int32_t countOfObjectsWithMediaType(const GXMediaType*) override { return -1; }

    int32_t load() override { return status(); }
    int32_t loadWithUsernamePassword(const std::string&, const std::string&) override { return status(); }
    int32_t unload() override { return status(); }

    int32_t status() const override;
    void setStatus(int32_t status);
    void reset() override { setStatus(kGXMediaProviderStatusIdle); }
    bool isPasswordProtected() const override;
    void setIsPasswordProtected(bool isProtected) override;
    void flush() override {}

    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(const std::string& entityName,
                                                                           const pf::Value& predicate,
                                                                           const pf::Value& sortDescriptors,
                                                                           pf::Ref<pf::Error>* error) override;
    // Only loaded providers answer: filtered by the predicate (a dictionary every entry of which
    // an object's own must equal, or a media-types predicate), then sorted stably by the
    // descriptors. Otherwise none, with an error whose code is the status.
    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        const std::string& entityName, const pf::Value& predicate, const pf::Value& sortDescriptors,
        bool excludeHiddenObjects, pf::Ref<pf::Error>* error) override;

protected:
    ~GXBaseMediaProvider() override;
    void unloadIfLoaded();
    std::recursive_mutex& lock() const { return _lock; }
    int32_t storedStatus() const;

private:
    mutable std::recursive_mutex _lock;
    int32_t _providerStatus = 0;
    bool _passwordProtected = false;
};

// A media provider whose status follows the internet: 440 while it is down, the stored status
// becoming idle (441) meanwhile, so that once the network is back the provider reports idle and
// its next query loads it again. A stored 440 reads as 440 once and becomes idle.
class GXNetworkMediaProvider : public GXBaseMediaProvider {
public:
    int32_t status() const override;
    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsError(const std::string& entityName,
                                                                           const pf::Value& predicate,
                                                                           const pf::Value& sortDescriptors,
                                                                           pf::Ref<pf::Error>* error) override;

protected:
    ~GXNetworkMediaProvider() override = default;
};
