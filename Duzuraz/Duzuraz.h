#pragma once

#include "Duzuraz/DuzurazVazObject.h"
#include "Duzuraz/ParsableExecutable.h"
#include "Duzuraz/PeriodicWorkerThread.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class BuiltinConfig;
class KRXReadWriteFeedResource;

namespace pf {
class DispatchQueue;
class Notification;
class URLRequest;
}  // namespace pf

namespace duzuraz {
class VazLib;
namespace mediacontrol {
class IMediaControl;
}
namespace zud {
class ZUDApplication;
}
namespace DURAdiroz::Log {
class ConsoleSink;
}
}  // namespace duzuraz

// Start parameters: the keys of the start's dictionary, each with the facade property it sets.
inline constexpr const char* DuzurazStartParamDuzurazTarget = "DuzurazTarget";
inline constexpr const char* DuzurazStartParamUserAgent = "User-Agent";
inline constexpr const char* DuzurazStartParamVazLogLevel = "VazLogLevel";
inline constexpr const char* DuzurazStartParamCustomDuzurazConfigClass = "CustomDuzurazConfigClass";
inline constexpr const char* DuzurazStartParamPeriodicWorkerInterval = "PeriodicWorkerInterval";
inline constexpr const char* DuzurazStartParamUseHttpServer = "UseHttpServer";
inline constexpr const char* DuzurazStartParamDefaultUiBootUrl = "DefaultUiBootUrl";
inline constexpr const char* DuzurazStartParamPinnedCdnId = "PinnedCdnId";
inline constexpr const char* DuzurazStartParamDeviceLanguage = "DeviceLanguage";
inline constexpr const char* DuzurazStartParamZadoServerUrl = "ZadoServerUrl";
inline constexpr const char* DuzurazStartParamAPIServerHostname = "apiServerHostname";
inline constexpr const char* DuzurazStartParamSWUpgraded = "SWUpgraded";
inline constexpr const char* DuzurazStartParamFactoryReset = "FactoryReset";
inline constexpr const char* DuzurazStartParamSupportUnmuxedStreams = "SupportUnmuxedStreams";
// Read by the start alone, not through the parameter table.
inline constexpr const char* DuzurazStartParamOSVersion = "DuzurazStartParamOSVersion";

// The facade's own version, reported in the software version text.
inline constexpr const char* kDuzurazSDKVersion = "2.1.0";

// Where the channel's storage keeps the serial number.
inline constexpr const char* DuzurazFeedResourceESNEntry = "RududuvOZAStoredESNEntry";

// Serial-number prefixes by device family.
inline constexpr const char* kDuzurazTabronEsnPrefix = "DZZELT-01-";
inline constexpr const char* kDuzurazBrevinEsnPrefix = "DZZELT-02-";
inline constexpr const char* kDuzurazVimmeraEsnPrefix = "DZZELT-03-";

// Appended to the device identifier before it is hashed into the serial; the same for every box
// of a build (the stored serial keeps a box's serial should a later build change it).
inline constexpr const char* kDuzurazUdidSalt = "Tq4wXnb2Lp8sYe";

// The service's hosts.
inline constexpr const char* kDefaultApiServerHostname = "api.duzuraz.com";
inline constexpr const char* kDefaultTestApiServerHostname = "api-test.duzuraz.com";
inline constexpr const char* kTarnbyConfigServerUrl = "https://%@/apps/zeltotarnby/config";
inline constexpr const char* kDravikConfigServerUrl = "https://%@/apps/dravik/config";

// The configuration service's query and request parameters.
inline constexpr const char* kDuzurazConfigureParameterCustomer = "customer";
inline constexpr const char* kDuzurazQueryParamRouting = "routing";
inline constexpr const char* kDuzurazQueryParamRedirect = "redirect";
inline constexpr double kDefaultReconfigureTimeInterval = 3600.0;
// Where the per-account storage keeps the account's preferred languages.
inline constexpr const char* kDuzurazUserPreferredLanguages = "PreferredLanguages";
// The preference that forces playback onto the open-connect CDNs.
inline constexpr const char* kDuzurazForceOpenConnectKey = "DuzurazForceOpenConnect";

// Cookies of the client's earlier generation, dropped once the user is upgraded.
inline constexpr const char* kDuzurazOldCookieUserId = "user_id";
inline constexpr const char* kDuzurazOldCookieOAuthTokenExpires = "oauth_token_expires";
inline constexpr const char* kDuzurazOldCookieOAuthToken = "oauth_token";
inline constexpr const char* kDuzurazOldCookieOAuthTokenSecret = "oauth_token_secret";
inline constexpr const char* kDuzurazOldCookieConfigUIBootURL = "config_uibooturl";
inline constexpr const char* kDuzurazOldCookieConfigGenericFeedURL = "config_genericfeedurl";
inline constexpr const char* kDuzurazOldCookieConfigCountry = "config_country";
// Boxes updated from this version or an earlier one have their user upgraded.
inline constexpr const char* kDuzurazVimmeraVersionToUpgradeUserCutoff = "4.4.2";
// How long an account flow waits for a bridge callback, in seconds.
inline constexpr double kDuzurazAccountFlowTimeout = 120;

// The one object through which the shell drives the Duzuraz client: it owns the client's bridge
// application, starts it on a thread of its own, runs the start-up protocol and announces every
// outcome as a notification on the main thread (DuzurazNotifications.h); it stops, shuts down at
// exit and factory-resets. Its properties are how the rest of the folder shares its state; each
// accessor is one locked read or write, a sequence of them is no snapshot.
//
// Runtime state (runtimeState):
//
//     0 idle ──start──► 1 starting ──completion: success──► 2 started
//     ▲                  │  │ serial not formed: failure, shutdown ──► 0
//     │                  │  └ completion: failure ──► stopAll ─┐
//     │                  └ stop: deferred until the completion │
//     │                                                       ▼
//     └──── bridge stopped: shutdown, DidStop ◄──── 3 stopping ◄── stop (2)
//     2 ──stopToTerminate──► 0, without a notification.
struct DuzurazMovieAccessLogEvent;

class Duzuraz final : public pf::Object, public DuzurazKeyValueCoding {
public:
    static pf::Ref<Duzuraz> sharedInstance();

    // --- Life -----------------------------------------------------------------------------
    // Writes the initial state; the start runs it. Always true.
    bool reset();
    // The start, on the caller's thread; its outcome arrives as DuzurazDidStartNotification or
    // DuzurazDidFailStartNotification. Ignored unless idle. The vendor identifier is not used.
    void startNewUidFeedStorageParams(const std::string& deviceIdentifier, const std::string& vendorIdentifier,
                                      pf::IRef<KRXReadWriteFeedResource> feedStorage, const pf::Value& params);
    // The same start without a feed storage: the serial is formed anew each time.
    void startNewUidParams(const std::string& deviceIdentifier, const std::string& vendorIdentifier,
                           const pf::Value& params);
    // Applies start parameters through the parameter table; any state, posts nothing.
    void updateParams(const pf::Value& params);
    void stop();
    void stopAll();
    void stopVizo();
    void finishShutdown();
    void shutdown();
    // The playback manager lets go of the library's media control (and takes its listener off)
    // while the library still stands; the control must not outlive it.
    void releaseMediaControl();
    // Process exit, on the caller's thread and without a notification: started, it waits up to
    // 4 s for playback to end when asked; starting (or with a step of the facade still running),
    // it cancels the start: no further step begins, the bridge comes down (its launch waited
    // for) and the steps under way end before it returns, so nothing of the start runs on into
    // the exit.
    void stopToTerminate(bool wait);
    void factoryResetDevice();
    void startVizo();
    void checkIfStartupComplete();
    bool upgradeUserForSWUpgrade();

    void observeStartupNotifications();
    void unobserveStartupNotifications();
    void observeShutdownNotifications();
    void unobserveShutdownNotifications();
    void observeRuntimeNotifications();
    void unobserveRuntimeNotifications();
    void observeSWUpgradeNotifications();
    void unobserveSWUpgradeNotifications();

    void handleDuzurazDidStartVizoNotification(pf::Notification* notification);
    void handleDuzurazDidFailStartVizoNotification(pf::Notification* notification);
    void handleDuzurazDidInitialConfigurationNotification(pf::Notification* notification);
    void handleDuzurazDidFailInitialConfigurationNotification(pf::Notification* notification);
    void handleDuzurazDidInitialLoginRequiredNotification(pf::Notification* notification);
    void handleDuzurazDidFailInitialLoginRequiredNotification(pf::Notification* notification);
    void handleDuzurazDidStopVizoNotification(pf::Notification* notification);
    void handleDuzurazDidFailStopVizoNotification(pf::Notification* notification);
    void handleDuzurazDidUpdateConfigurationNotification(pf::Notification* notification);
    void handleDuzurazDidFailUpdateConfigurationNotification(pf::Notification* notification);
    void handleDuzurazDidSWUpgradeUserUpgradeNotification(pf::Notification* notification);
    void handleDuzurazDidFailSWUpgradeUserUpgradeNotification(pf::Notification* notification);

    // --- Serial number and user agent ------------------------------------------------------
    // The box's product type, else the machine's hardware name; none when neither can be read.
    static std::optional<std::string> modelName();
    static std::optional<std::string> esnPrefixModel(int32_t family, const std::optional<std::string>& model);
    // Two upper-case hexadecimal digits per byte; none for no bytes.
    static std::optional<std::string> hexifyLength(const uint8_t* bytes, uint32_t length);
    // SHA-256 of the identifier followed by the build's salt, as 64 hexadecimal digits.
    static std::optional<std::string> hashUdid(const std::optional<std::string>& udid);
    static std::optional<std::string> createEsnModelUdid(const std::optional<std::string>& prefix,
                                                         const std::optional<std::string>& model,
                                                         const std::optional<std::string>& hashedUdid);
    void setUserAgent(const std::optional<std::string>& userAgent);
    // Tags each request to the service; never the same twice in one process.
    std::string apiUUID();

    // --- Switches and small services -------------------------------------------------------
    void setDzhlsProtocol(bool on);
    void setUseHttpServer(bool on) { setDzhlsProtocol(!on); }
    void registerDzhlsProtocol(bool on);
    void debugDzhlsProtocol(bool on);
    void debugHttp(bool on) {}
    void setLogToConsole(bool on);
    bool isLoggingToConsole() const;
    void setVazLogLevel(int32_t level);
    // Forwards one line to the client library's log, off the caller's thread and in call order.
    void log(const pf::Value& dictionary);
    // The bridge request that log() sends for the dictionary.
    static std::string logQueryForDictionary(const pf::Value& dictionary);
    void setPeriodicWorkerTimeInterval(double seconds);
    void setDeviceLanguage(const std::optional<std::string>& language);
    void setGeolocationLanguage(const std::optional<std::string>& language);
    void setUserAccountPreferredLanguages(const std::optional<std::vector<std::string>>& languages);
    void buildPreferredLanguagesForApi();
    bool testEnv() const;
    void setTestEnv(bool on);
    std::optional<std::string> zadoServerUrl() const;
    void setZadoServerUrl(const std::optional<std::string>& url);
    // None before the start completed; the request itself comes with the configuration service.
    std::optional<pf::URLRequest> urlRequestParamsWithHttpMethod(const std::optional<std::string>& url,
                                                                 const pf::Value& params,
                                                                 const std::optional<std::string>& method);
    pf::Value contentProfiles() const;
    uint32_t certificationVersion() const { return 0; }

    // --- Configuration (Duzuraz+Configuration.cpp) ------------------------------------------
    // Copies a configuration into the properties below, under the object lock; none does nothing.
    // Endpoints from the document are taken only where they stay on the service's own hosts.
    void applyBuiltinConfig(const pf::Ref<BuiltinConfig>& config);
    // The query of every configuration request.
    std::string configQueryParams();
    // The first configuration: up to three attempts (60, 30 and 30 s), a retry notification before
    // the second and the third. The result holds "builtinConfig" (and "customConfig"); on failure
    // it is none and `error` a DuzurazError 128 over the last attempt's error.
    pf::Value configureError(const pf::Value& params, pf::Ref<pf::Error>* error);
    // The same, announced as DuzurazDidInitialConfigurationNotification or its failure twin.
    void configure(const pf::Value& params);
    // One refresh, announced as DuzurazDidUpdateConfigurationNotification or its failure twin;
    // nothing while a sign-in runs, nothing for a body that is not UTF-8.
    void reconfigure(const pf::Value& params);
    // The next refresh, reconfigureTimeInterval from now, on the periodic worker.
    void scheduleReconfigure();
    static double defaultReconfigureTimeInterval() { return kDefaultReconfigureTimeInterval; }
    // One fetch of the account's preferred languages at a time: 0.1 s from now when immediate,
    // else 4 hours after a successful fetch and 5 s after a failed one.
    void scheduleFetchPreferredLanguage(bool immediately);
    // A request for the service with the caller's parameters and the facade's own (encoded).
    pf::URLRequest urlRequestInternal(const std::string& url, const pf::Value& params,
                                      const std::optional<std::string>& method);
    void resetFeedUrls();
    // True when the account service gave a user id.
    bool updateStaleCredentials();
    // Posts DuzurazUnsupportedSWVersionNotification with a DuzurazError 148 (the message as its
    // description when given).
    void unsupportedSWVersion(const std::optional<std::string>& message);
    void cookieChanged(pf::Notification* notification);
    bool openConnectForced();
    pf::Value reportablePlaybackActionId();
    // The file of extra CA certificates the service requests trust (the developer start's own);
    // none: the system's alone.
    std::optional<std::string> serviceTrustAnchorFile() const {
        std::lock_guard guard(_fieldsLock);
        return _serviceTrustAnchorFile;
    }
    void setServiceTrustAnchorFile(std::optional<std::string> path) {
        std::lock_guard guard(_fieldsLock);
        _serviceTrustAnchorFile = std::move(path);
    }
    // Tests: the identity the service's queries carry, without a start.
    void setServiceIdentityForTesting(std::string apiVersion, std::string esnPrefix, std::string applicationVersion,
                                      std::string applicationName);
    // Tests: the configuration and account requests' time-outs multiplied by this (1 unless set).
    void setConfigurationTimeoutScaleForTesting(double scale);
    double configurationTimeoutScale() const {
        std::lock_guard guard(_fieldsLock);
        return _configurationTimeoutScale;
    }

    // --- Account service (Duzuraz+AccountRequests.cpp) ---------------------------------------
    // Synchronous; run off the main thread. useInternal takes the internal request builder and
    // never signs the user out.
    // The user behind the identity fields; none with `error` an internal error 12. The service's
    // refusal (401) signs the user out; a server error, no reply or a time-out do not.
    std::optional<std::string> fetchUserIdError(bool useInternal, pf::Ref<pf::Error>* error);
    // The user's preferred languages; none with `error` an internal error 13 (also for a user id
    // that is not a plain token), or none without one when the reply names none.
    std::optional<std::vector<std::string>> fetchPreferredLanguagesError(bool useInternal, pf::Ref<pf::Error>* error);
    // Lets the service reissue the store's identity cookies; nothing unless the store holds both.
    void refreshCookiesFromAPI();
    // Only while started: forgets the identity, and posts DuzurazInvalidCredentialsNotification
    // when asked.
    void forceLogoutUser(bool notify);
    // What a failed registration callback (its "result", "code", "message" and "actionID")
    // becomes; none: the default code over the configuration's error. The service's actions 4
    // and 8 also sign the user out, without a notification.
    pf::Ref<pf::Error> handleErrorDefaultErrorCode(const pf::Value& callback, int64_t defaultCode);
    // The identity of a completed activation (its control-protocol cookie list): the user asked
    // of the service, the customer's configuration applied, the account's storage items and
    // activation tokens written. Returns the identity dictionary ("DuzurazId", "SecureDuzurazId",
    // "DuzurazUserId", "uiBootUrl", "genericFeedUrl"); a failure sets `error` (131) and returns
    // none, or, when only the configuration failed, the two identity values.
    pf::Value handleCompletedActivationUseInternalError(const pf::Value& cookies, bool useInternal,
                                                        pf::Ref<pf::Error>* error);
    // --- Sign-in, sign-out and the login-required check (Duzuraz+AccountSignIn.cpp,
    // Duzuraz+LoginRequired.cpp) ----------------------------------------------------------
    // One account flow at a time: a second one while one runs fails with 140 and leaves the
    // running one alone. Each flow ends in exactly one Did/DidFail notification; a bridge callback
    // that has not come kDuzurazAccountFlowTimeout after its request fails the flow with its
    // default code (131 sign-in, 132 sign-out, 130 login-required), and a late one is dropped;
    // the service requests between the callbacks are limited by their own time-outs.
    // The caller's thread runs each up to the first bridge request.
    void loginPassword(const std::string& email, const std::string& password);
    void loginWithTokens(const pf::Value& tokens);
    void logout();
    // Outside the gate: lets the service reissue the identity cookies, then activates the account
    // with them (DuzurazDidUserUpgradeNotification or its failure twin).
    void upgradeCustomerBoundCookiesToDoubleBound();
    // Ends the running e-mail sign-in with 117 (the bridge calls it for missing credentials).
    void postLoginFailure();
    // Makes sure the device has a current account (the first one, else a new one), then calls
    // the callback with {"result": "COMPLETE"} or the failure; at once when there is one.
    void validateDevice(const DuzurazVazObjectCallback& callback);
    void selectDeviceAccountForValidateDeviceCallback(const pf::Value& result);
    void createDeviceAccountForValidateDeviceCallback(const pf::Value& result);
    void loginValidateDeviceAccountCallback(const pf::Value& result);
    void loginEmailActivateCallback(const pf::Value& event);
    void loginNewUserSignUpActivateCallback(const pf::Value& event);
    void logoutDeactivateAllCallback(const pf::Value& result);
    void logoutValidateDeviceAccountCallback(const pf::Value& result);
    void logoutDeviceTokensCallback(const pf::Value& event);
    void userUpgradeValidateDeviceCallback(const pf::Value& result);
    void userUpgradeTokenActivateCallback(const pf::Value& event);
    // Must the user sign in? Answered on a thread of its own under the names the start chose
    // ("required", and the user's start URLs).
    void loginRequired();
    void loginRequiredAsync();
    // True when the library's identity may be kept; false once a reset or a failure has started.
    bool syncVizoWithCookies();
    void loginRequiredValidateDeviceAccountCallback(const pf::Value& result);
    void loginRequiredDeactivateAllCallback(const pf::Value& result);
    void loginRequiredValidateDeviceAccountAfterDeactivateAllCallback(const pf::Value& result);
    void loginRequiredDeviceTokensCallback(const pf::Value& event);
    // Each ends the running flow (the failures only with clearProgress) and posts.
    void postSuccessNotificationUserInfo(const std::string& name, const pf::Value& userInfo);
    void postFailureNotificationErrorClearProgress(const std::string& name, const pf::Ref<pf::Error>& error,
                                                   bool clearProgress);
    void postLoginRequiredSuccess(const pf::Value& userInfo);
    void postLoginRequiredFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress);
    void postLoginSuccess(const pf::Value& userInfo);
    // The sign-in failures purge the identity when they clear the progress.
    void postLoginFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress);
    void postLoginWithTokensSuccess(const pf::Value& userInfo);
    void postLoginWithTokensFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress);
    void postLogoutSuccess(const pf::Value& userInfo);
    void postLogoutFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress);
    bool userForciblyLoggedOut() const { return get(&Fields::userForciblyLoggedOut); }
    void setUserForciblyLoggedOut(bool v) { set(&Fields::userForciblyLoggedOut, v); }
    // The login-required answer from the library's registration alone, under the start's name.
    void reportLoginRequiredFromLibrary();

    // Start parameters by key; filled by the reset.
    void registerDefaultParameterItems();
    bool setValueForKey(const pf::Value& value, const std::string& key) override;

    // --- Media (Duzuraz+Media.cpp): every call goes to the playback manager ------------------
    // The open's parameters: `params` with the ids and bookmark entries of a "zide" address
    // (replacing given ones) and the assistive-audio flag when the box supports it.
    pf::Value mediaOpenParameters(const std::optional<std::string>& url, const pf::Value& params);
    // Its outcome arrives as DuzurazDidMediaOpenNotification or DuzurazDidFailMediaOpenNotification.
    void mediaOpenParams(const std::optional<std::string>& url, const pf::Value& params);
    void mediaClose();
    void mediaStop(double seconds);
    void mediaPlay(double seconds);
    void mediaPause(double seconds);
    void mediaUnpause(double seconds);
    void mediaReposition(double seconds);
    void mediaEndReason(double seconds, const std::optional<std::string>& reason);
    void mediaTrickplay(bool on);
    // A stall during playback.
    void mediaBuffering(double seconds);
    void mediaBufferingComplete(double seconds);
    void mediaUpdatePts(double seconds);
    void mediaUpdatePtsAccessLogEvents(double seconds, const std::vector<DuzurazMovieAccessLogEvent>& events);
    void mediaNetworkSelection(const pf::Value& network);
    void mediaAudioSelect(const pf::Value& request);
    void mediaSubtitlesSelect(const pf::Value& request);
    // Prefetches the first of "preCacheItems" when it names a title; the completion runs once,
    // before the call returns, with nothing.
    void mediaAsyncWithParamsCompletion(const pf::Value& params,
                                        const std::function<void(const pf::Value&, const pf::Value&)>& completion);
    pf::Value mediaHlsFlags() const { return hlsFlags(); }

    // --- Posting (every facade notification reaches its observers on the main thread, once,
    // in the order of the posts) ------------------------------------------------------------
    // With an "error" entry only the error is posted.
    void postNotificationNameObjectUserInfo(const std::string& name, const pf::Ref<pf::Object>& object,
                                            const pf::Value& userInfo);
    // The same, with `beforeDelivery` run on the main thread just before the observers hear it.
    void postNotificationNameObjectUserInfoBeforeDelivery(const std::string& name, const pf::Ref<pf::Object>& object,
                                                          const pf::Value& userInfo,
                                                          std::function<void()> beforeDelivery);
    void postNotificationNameObjectError(const std::string& name, const pf::Ref<pf::Object>& object,
                                         const pf::Ref<pf::Error>& error);
    void postInternalNotificationNameObjectError(const std::string& name, const pf::Ref<pf::Object>& object,
                                                 const pf::Ref<pf::Error>& error);
    void postInternalNotificationNameObjectUserInfo(const std::string& name, const pf::Ref<pf::Object>& object,
                                                    const pf::Value& userInfo);
    static int64_t webServiceGetLogTimeInMS();

    // --- Properties ------------------------------------------------------------------------
    std::string version() const { return get(&Fields::version); }
    std::optional<std::string> deviceModel() const { return get(&Fields::deviceModel); }
    void setDeviceModel(std::optional<std::string> v) { set(&Fields::deviceModel, std::move(v)); }
    std::optional<std::string> udid() const { return get(&Fields::udid); }
    std::optional<std::string> hashedUdid() const { return get(&Fields::hashedUdid); }
    std::optional<std::string> esnPrefix() const { return get(&Fields::esnPrefix); }
    std::optional<std::string> esn() const { return get(&Fields::esn); }
    void setEsn(std::optional<std::string> v) { set(&Fields::esn, std::move(v)); }
    int32_t targetType() const { return get(&Fields::targetType); }
    bool vimmera() const { return get(&Fields::vimmera); }
    void setVimmera(bool v) { set(&Fields::vimmera, v); }
    std::optional<std::string> applicationName() const { return get(&Fields::applicationName); }
    std::optional<std::string> hostName() const { return get(&Fields::hostName); }
    std::optional<std::string> osVersion() const { return get(&Fields::osVersion); }
    void setOsVersion(std::optional<std::string> v) { set(&Fields::osVersion, std::move(v)); }
    std::optional<std::string> userAgentApplicationName() const { return get(&Fields::userAgentApplicationName); }
    std::optional<std::string> userAgentApplicationVersion() const { return get(&Fields::userAgentApplicationVersion); }
    std::optional<std::string> userAgentOSVersion() const { return get(&Fields::userAgentOSVersion); }
    std::optional<std::vector<std::string>> userAgentComments() const { return get(&Fields::userAgentComments); }
    std::optional<std::string> softwareVersion() const { return get(&Fields::softwareVersion); }
    std::optional<std::string> uuidStartTime() const { return get(&Fields::uuidStartTime); }
    void setUuidStartTime(std::optional<std::string> v) { set(&Fields::uuidStartTime, std::move(v)); }
    // The documents folder as a box path (pf::boxPath resolves it); the client library keeps its
    // files in "var/vaz" below it.
    std::optional<std::string> dataDirectory() const { return get(&Fields::dataDirectory); }

    int32_t runtimeState() const { return get(&Fields::runtimeState); }
    void setRuntimeState(int32_t v) { set(&Fields::runtimeState, v); }
    bool deferredStop() const { return get(&Fields::deferredStop); }
    void setDeferredStop(bool v) { set(&Fields::deferredStop, v); }
    bool isTerminating() const { return _isTerminating.load(); }
    bool factoryReset() const { return get(&Fields::factoryReset); }
    void setFactoryReset(bool v) { set(&Fields::factoryReset, v); }
    bool vizoStartCompleted() const { return get(&Fields::vizoStartCompleted); }
    void setVizoStartCompleted(bool v) { set(&Fields::vizoStartCompleted, v); }
    pf::Ref<pf::Error> vizoStartError() const { return get(&Fields::vizoStartError); }
    void setVizoStartError(pf::Ref<pf::Error> v) { set(&Fields::vizoStartError, std::move(v)); }
    bool initialConfigurationCompleted() const { return get(&Fields::initialConfigurationCompleted); }
    void setInitialConfigurationCompleted(bool v) { set(&Fields::initialConfigurationCompleted, v); }
    pf::Ref<pf::Error> configError() const { return get(&Fields::configError); }
    void setConfigError(pf::Ref<pf::Error> v) { set(&Fields::configError, std::move(v)); }
    bool velornSWUpdateCompleted() const { return get(&Fields::velornSWUpdateCompleted); }
    void setVelornSWUpdateCompleted(bool v) { set(&Fields::velornSWUpdateCompleted, v); }
    bool initialLoginRequiredCompleted() const { return get(&Fields::initialLoginRequiredCompleted); }
    void setInitialLoginRequiredCompleted(bool v) { set(&Fields::initialLoginRequiredCompleted, v); }
    pf::Ref<pf::Error> initialLoginRequiredError() const { return get(&Fields::initialLoginRequiredError); }
    void setInitialLoginRequiredError(pf::Ref<pf::Error> v) { set(&Fields::initialLoginRequiredError, std::move(v)); }
    bool loginRequiredAllowedForStartup() const { return get(&Fields::loginRequiredAllowedForStartup); }
    std::optional<std::string> didLoginRequiredNotificationName() const {
        return get(&Fields::didLoginRequiredNotificationName);
    }
    std::optional<std::string> didFailLoginRequiredNotificationName() const {
        return get(&Fields::didFailLoginRequiredNotificationName);
    }
    std::optional<std::string> swUpgradedFromVersion() const { return get(&Fields::swUpgradedFromVersion); }
    void setSwUpgradedFromVersion(std::optional<std::string> v) { set(&Fields::swUpgradedFromVersion, std::move(v)); }

    // The client library of the running bridge; null before it reported its start and after the stop.
    duzuraz::VazLib* vazLib() const { return get(&Fields::vazLib); }
    bool hasBridgeApplication() const;
    bool hasConsoleSink() const;
    int32_t vazLogLevel() const { return get(&Fields::vazLogLevel); }
    double periodicWorkerTimeInterval() const { return get(&Fields::periodicWorkerTimeInterval); }
    double reconfigureTimeInterval() const { return get(&Fields::reconfigureTimeInterval); }
    void setReconfigureTimeInterval(double v) { set(&Fields::reconfigureTimeInterval, v); }
    pf::Ref<pf::DispatchQueue> logQueue() const;
    std::map<std::string, pf::Ref<ParsableExecutable>> parameterItems() const { return get(&Fields::parameterItems); }
    pf::Value customDuzurazConfigClass() const { return get(&Fields::customDuzurazConfigClass); }
    void setCustomDuzurazConfigClass(pf::Value v) { set(&Fields::customDuzurazConfigClass, std::move(v)); }
    // The start parameter's way in: a name of DuzurazConfigClassRegistry, else none and a warning.
    void setCustomDuzurazConfigClassNamed(const pf::Value& value);
    pf::Value builtinConfig() const { return get(&Fields::builtinConfig); }
    void setBuiltinConfig(pf::Value v) { set(&Fields::builtinConfig, std::move(v)); }
    pf::Value customConfig() const { return get(&Fields::customConfig); }
    void setCustomConfig(pf::Value v) { set(&Fields::customConfig, std::move(v)); }

    std::optional<std::string> apiServerHostname() const { return get(&Fields::apiServerHostname); }
    void setApiServerHostname(std::optional<std::string> v) { set(&Fields::apiServerHostname, std::move(v)); }
    std::optional<std::string> apiVersion() const { return get(&Fields::apiVersion); }
    std::optional<std::string> configServerUrl() const { return get(&Fields::configServerUrl); }
    void setConfigServerUrl(std::optional<std::string> v) { set(&Fields::configServerUrl, std::move(v)); }
    std::optional<std::string> defaultUiBootUrl() const { return get(&Fields::defaultUiBootUrl); }
    void setDefaultUiBootUrl(std::optional<std::string> v) { set(&Fields::defaultUiBootUrl, std::move(v)); }
    std::optional<std::string> uiBootUrl() const { return get(&Fields::uiBootUrl); }
    void setUiBootUrl(std::optional<std::string> v) { set(&Fields::uiBootUrl, std::move(v)); }
    std::optional<std::string> defaultGenericFeedUrl() const { return get(&Fields::defaultGenericFeedUrl); }
    void setDefaultGenericFeedUrl(std::optional<std::string> v) { set(&Fields::defaultGenericFeedUrl, std::move(v)); }
    std::optional<std::string> genericFeedUrl() const { return get(&Fields::genericFeedUrl); }
    void setGenericFeedUrl(std::optional<std::string> v) { set(&Fields::genericFeedUrl, std::move(v)); }

    std::optional<std::string> deviceLanguage() const { return get(&Fields::deviceLanguage); }
    std::optional<std::vector<std::string>> userAccountPreferredLanguages() const {
        return get(&Fields::userAccountPreferredLanguages);
    }
    std::optional<std::string> preferredLanguagesForApi() const { return get(&Fields::preferredLanguagesForApi); }
    std::optional<std::string> geolocationLanguage() const { return get(&Fields::geolocationLanguage); }
    std::optional<std::string> geolocation() const { return get(&Fields::geolocation); }
    void setGeolocation(std::optional<std::string> v) { set(&Fields::geolocation, std::move(v)); }
    std::optional<std::string> geolocationCountry() const { return get(&Fields::geolocationCountry); }
    void setGeolocationCountry(std::optional<std::string> v) { set(&Fields::geolocationCountry, std::move(v)); }
    std::optional<std::string> geolocationStatus() const { return get(&Fields::geolocationStatus); }
    void setGeolocationStatus(std::optional<std::string> v) { set(&Fields::geolocationStatus, std::move(v)); }
    std::optional<std::string> geolocationLocale() const { return get(&Fields::geolocationLocale); }
    void setGeolocationLocale(std::optional<std::string> v) { set(&Fields::geolocationLocale, std::move(v)); }
    bool scheduledPreferredLanguages() const { return get(&Fields::scheduledPreferredLanguages); }
    void setScheduledPreferredLanguages(bool v) { set(&Fields::scheduledPreferredLanguages, v); }
    std::mutex& scheduledPreferredLanguagesLock() { return _scheduledPreferredLanguagesLock; }
    bool preferredLanguagesSuccess() const { return get(&Fields::preferredLanguagesSuccess); }
    void setPreferredLanguagesSuccess(bool v) { set(&Fields::preferredLanguagesSuccess, v); }

    // --- Identity cookies and device tokens (Duzuraz+AccountIdentity.cpp) ---------------------
    // The names of the two identity cookies in use and their values; none while nobody has one.
    std::optional<std::string> duzurazIdKey() const { return get(&Fields::duzurazIdKey); }
    void setDuzurazIdKey(std::optional<std::string> v) { set(&Fields::duzurazIdKey, std::move(v)); }
    std::optional<std::string> duzurazIdValue() const { return get(&Fields::duzurazIdValue); }
    void setDuzurazIdValue(std::optional<std::string> v) { set(&Fields::duzurazIdValue, std::move(v)); }
    std::optional<std::string> secureDuzurazIdKey() const { return get(&Fields::secureDuzurazIdKey); }
    void setSecureDuzurazIdKey(std::optional<std::string> v) { set(&Fields::secureDuzurazIdKey, std::move(v)); }
    std::optional<std::string> secureDuzurazIdValue() const { return get(&Fields::secureDuzurazIdValue); }
    void setSecureDuzurazIdValue(std::optional<std::string> v) { set(&Fields::secureDuzurazIdValue, std::move(v)); }
    // Takes the identity from a control-protocol cookie list (element 0 the DuzurazId cookie,
    // element 1 the SecureDuzurazId one, either environment) into these fields and the cookie
    // store. False, and nothing changed, for fewer than two elements or an element that is not
    // "name=value...".
    bool setDuzurazTokensFromZadoCookies(const pf::Value& cookies);
    // The same, plus the current account's storage items and activation tokens; false (and the
    // identity purged) when nothing could be kept.
    bool setDeviceTokensFromZadoCookies(const pf::Value& cookies);
    // Copies the store's identity cookies (of the names in use) into the activation tokens and
    // these fields; nothing while either is missing.
    void setActivationTokensFromHttpCookies();
    // Forgets the signed-in identity: the account's items, these fields, the user and every
    // identity cookie of the service's domains. The environment and the account stay.
    void purgeIdentity();
    bool vizoIdentityMatchesCookies();
    // Whether the DuzurazId cookie binds device and customer ("bt=dbl" in its decoded pairs).
    bool hasDoubleBoundCookies();
    // The device's own identity cookies: one fetch at a time.
    void retrieveDeviceTokens();
    void getDeviceTokens();
    void indicateGettingDeviceTokens();
    bool gettingDeviceTokens();
    void addDeviceTokensCallback(const DuzurazVazObjectCallback& callback);
    void removeDeviceTokensCallback(const DuzurazVazObjectCallback& callback);
    void getDeviceTokensCallback(const pf::Value& event);
    void getDeviceTokensValidateDeviceAccountCallback(const pf::Value& result);

    std::optional<std::string> userId() const { return get(&Fields::userId); }
    void setUserId(std::optional<std::string> v) { set(&Fields::userId, std::move(v)); }
    bool cookiesDirty() const { return get(&Fields::cookiesDirty); }
    void setCookiesDirty(bool v) { set(&Fields::cookiesDirty, v); }
    bool loginProcessing() const { return get(&Fields::loginProcessing); }
    void setLoginProcessing(bool v) { set(&Fields::loginProcessing, v); }

    // The periodic worker: made by the reset with periodicWorkerTimeInterval, started by the
    // services once the start has completed; dropped by the shutdown.
    pf::Ref<PeriodicWorkerThread> periodicWorkerThread() const { return get(&Fields::periodicWorkerThread); }
    void setPeriodicWorkerThread(pf::Ref<PeriodicWorkerThread> v) { set(&Fields::periodicWorkerThread, std::move(v)); }

    // --- Values of the applied configuration: none (false) until a configuration is applied;
    // neither the reset nor the shutdown clears them ------------------------------------------
    bool configurationApplied() const { return applied(&Applied::applied); }
    std::optional<double> moviePeakBandwidthMultiplier() const { return applied(&Applied::moviePeakBandwidthMultiplier); }
    std::optional<double> selectedCdnBandwidthMultiplier() const {
        return applied(&Applied::selectedCdnBandwidthMultiplier);
    }
    std::optional<double> movieNorminalToPeakBandwidthMultiplier() const {
        return applied(&Applied::movieNorminalToPeakBandwidthMultiplier);
    }
    std::optional<double> movieIFrameBandwidthMultiplier() const {
        return applied(&Applied::movieIFrameBandwidthMultiplier);
    }
    std::optional<int64_t> initialBitrateCapKbps() const { return applied(&Applied::initialBitrateCapKbps); }
    std::optional<std::vector<std::string>> cdnOpenConnectForcedGroup() const {
        return applied(&Applied::cdnOpenConnectForcedGroup);
    }
    // A dictionary, or none.
    pf::Value hlsFlags() const { return applied(&Applied::hlsFlags); }
    std::optional<int64_t> connectTimeoutMS() const { return applied(&Applied::connectTimeoutMS); }
    std::optional<int64_t> connectTimeoutSlowMS() const { return applied(&Applied::connectTimeoutSlowMS); }
    std::optional<int64_t> connectRetries() const { return applied(&Applied::connectRetries); }
    std::optional<int64_t> prefetchTimeoutInSeconds() const { return applied(&Applied::prefetchTimeoutInSeconds); }
    std::optional<int64_t> headerDownloaderCacheSize() const { return applied(&Applied::headerDownloaderCacheSize); }
    std::optional<int64_t> manifestExpirationInSeconds() const {
        return applied(&Applied::manifestExpirationInSeconds);
    }
    bool roundForTargetDuration() const { return applied(&Applied::roundForTargetDuration); }
    bool stallNotificationIntrplay() const { return applied(&Applied::stallNotificationIntrplay); }
    bool http500RetriesMethod() const { return applied(&Applied::http500RetriesMethod); }
    bool contentHeaderCacheEnabled() const { return applied(&Applied::contentHeaderCacheEnabled); }
    bool supportAssistiveAudio() const { return applied(&Applied::supportAssistiveAudio); }
    bool supportTitleAudioSelection() const { return applied(&Applied::supportTitleAudioSelection); }

    bool dzhlsProtocol() const { return get(&Fields::dzhlsProtocol); }
    std::optional<std::string> masterM3u8Prefix() const { return get(&Fields::masterM3u8Prefix); }
    std::optional<std::string> localhost() const { return get(&Fields::localhost); }
    int32_t localhostPort() const { return get(&Fields::localhostPort); }
    int32_t pinnedCdnId() const { return get(&Fields::pinnedCdnId); }
    bool supportUnmuxedStreams() const { return get(&Fields::supportUnmuxedStreams); }

    // The CA file the bridge checks the ZADO service against: the main bundle's "ca.pem" unless
    // set (a developer start sets its own).
    std::string zadoCAFilePath() const;
    void setZadoCAFilePath(std::optional<std::string> path) {
        std::lock_guard guard(_fieldsLock);
        _zadoCAFilePath = std::move(path);
    }
    // The client's media control while no playback manager takes it.
    std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl() const { return get(&Fields::mediaControl); }
    void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> v) {
        set(&Fields::mediaControl, std::move(v));
    }

    // Taken by the bridge's pings with a try-lock and held by the stop of the bridge.
    bool tryLockPing() { return _pingLock.try_lock(); }
    void unlockPing() { _pingLock.unlock(); }

    // Tests: what stands in for the box's model name (none: the box's own), and for the
    // sleeps of stopToTerminate.
    static void setModelNameForTesting(std::function<std::optional<std::string>()> modelName);
    static void setSleepForTesting(std::function<void(uint32_t microseconds)> sleep);

private:
    template <typename T, typename... Args>
    friend pf::Ref<T> pf::make(Args&&... args);
    Duzuraz();
    ~Duzuraz() override;

    // Everything a reset writes and a shutdown clears, under _fieldsLock.
    struct Fields {
        std::string version;
        std::optional<std::string> deviceModel, udid, hashedUdid, esnPrefix, esn;
        int32_t targetType = 0;
        bool vimmera = false;
        std::optional<std::string> applicationName, hostName, osVersion;
        std::optional<std::string> userAgentApplicationName, userAgentApplicationVersion, userAgentOSVersion;
        std::optional<std::vector<std::string>> userAgentComments;
        std::optional<std::string> softwareVersion, uuidStartTime, dataDirectory;

        int32_t runtimeState = 0;
        bool deferredStop = false, factoryReset = false, vizoStartCompleted = false;
        bool initialConfigurationCompleted = false, velornSWUpdateCompleted = false;
        bool initialLoginRequiredCompleted = false, loginRequiredAllowedForStartup = false;
        pf::Ref<pf::Error> vizoStartError, configError, initialLoginRequiredError;
        std::optional<std::string> didLoginRequiredNotificationName, didFailLoginRequiredNotificationName;
        std::optional<std::string> swUpgradedFromVersion;

        duzuraz::VazLib* vazLib = nullptr;
        int32_t vazLogLevel = 0;
        double periodicWorkerTimeInterval = 0, reconfigureTimeInterval = 0;
        std::map<std::string, pf::Ref<ParsableExecutable>> parameterItems;
        pf::Value configurationItems, customDuzurazConfigClass, builtinConfig, customConfig;

        std::optional<std::string> apiServerHostname, apiVersion, configServerUrl, zadoServerUrl;
        bool testEnv = false;
        std::optional<std::string> defaultUiBootUrl, uiBootUrl, defaultGenericFeedUrl, genericFeedUrl;

        std::optional<std::string> deviceLanguage, preferredLanguagesForApi, geolocationLanguage;
        std::optional<std::vector<std::string>> userAccountPreferredLanguages;
        std::optional<std::string> geolocation, geolocationCountry, geolocationStatus, geolocationLocale;
        bool scheduledPreferredLanguages = false, preferredLanguagesSuccess = false;
        // The host the start parameter named, which a configuration may keep.
        std::optional<std::string> apiServerHostnameParameter;

        std::optional<std::string> duzurazIdKey, duzurazIdValue, secureDuzurazIdKey, secureDuzurazIdValue;
        std::optional<std::string> userId;
        bool cookiesDirty = false, loginProcessing = false, userForciblyLoggedOut = false;
        pf::Ref<PeriodicWorkerThread> periodicWorkerThread;

        bool dzhlsProtocol = false;
        std::optional<std::string> masterM3u8Prefix, localhost;
        int32_t localhostPort = 0, pinnedCdnId = 0;
        bool supportUnmuxedStreams = false;
        std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl;
    };

    // What applyBuiltinConfig writes, under _fieldsLock.
    struct Applied {
        bool applied = false;
        std::optional<double> moviePeakBandwidthMultiplier, selectedCdnBandwidthMultiplier,
            movieNorminalToPeakBandwidthMultiplier, movieIFrameBandwidthMultiplier;
        std::optional<int64_t> initialBitrateCapKbps, connectTimeoutMS, connectTimeoutSlowMS, connectRetries,
            prefetchTimeoutInSeconds, headerDownloaderCacheSize, manifestExpirationInSeconds;
        std::optional<std::vector<std::string>> cdnOpenConnectForcedGroup;
        pf::Value hlsFlags;
        bool roundForTargetDuration = false, stallNotificationIntrplay = false, http500RetriesMethod = false,
             contentHeaderCacheEnabled = false, supportAssistiveAudio = false, supportTitleAudioSelection = false;
    };
    template <typename T>
    T applied(T Applied::*field) const {
        std::lock_guard guard(_fieldsLock);
        return _applied.*field;
    }

    template <typename T>
    T get(T Fields::*field) const {
        std::lock_guard guard(_fieldsLock);
        return _fields.*field;
    }
    template <typename T, typename V>
    void set(T Fields::*field, V&& value) {
        std::lock_guard guard(_fieldsLock);
        _fields.*field = std::forward<V>(value);
    }

    void postNotificationOnMainThread(pf::Ref<pf::Notification> notification,
                                      std::function<void()> beforeDelivery = nullptr);
    // "https://" host, path and the account interface's query.
    std::string accountURL(const std::string& path);
    std::optional<pf::URLRequest> accountRequest(const std::string& url, bool useInternal);
    void refreshActivationTokensAfterReply();
    void loginRequiredStep();
    void upgradeCustomerBoundCookiesToDoubleBoundStep();
    // The account flows' gate and their running flow.
    enum class AccountFlow { none, login, tokens, logout, loginRequired };
    // Admits the flow unless one runs.
    bool enterAccountFlow(AccountFlow flow);
    // A watch on the main loop that ends the flow unless a callback comes within the time-out.
    void armAccountFlowWatch();
    // Whether a callback belongs to the running flow (and, if so, stands its watch down).
    bool accountFlowRunning(AccountFlow flow);
    void accountFlowTimedOut(uint64_t generation);
    void endAccountFlow();
    // Overwrites and forgets the e-mail sign-in's credentials.
    void wipeCredentials();
    // The builtin and custom configuration of a configuration result, taken and applied.
    void adoptConfiguration(const pf::Value& result);
    void resetDeviceAccountForLoginRequired();
    pf::Value loginRequiredUserInfo(bool required, bool withUser);
    // Runs `step` on a thread of its own, counted until it ends; nothing once the steps were
    // cancelled for the program's end (until the next start's reset).
    void runDetached(void (Duzuraz::*step)());
    // False when steps still ran after `seconds` (a step that waits for the caller's thread).
    bool waitForSteps(int seconds);
    void deleteCookiesOfEarlierGeneration();
    void handleInitialLoginRequired(pf::Ref<pf::Error> error);
    void handleUserUpgradeResult();
    // Builds the user information of a successful start.
    pf::Value startedUserInfo();

    mutable std::mutex _fieldsLock;
    Fields _fields;
    Applied _applied;
    std::optional<std::string> _serviceTrustAnchorFile;
    double _configurationTimeoutScale = 1.0;
    // Set by the developer start before the start's reset, so kept apart from the fields.
    std::optional<std::string> _zadoCAFilePath;
    // Around the start, the shutdown, the ZADO endpoint and the test environment.
    mutable std::recursive_mutex _objectLock;
    std::atomic<bool> _isTerminating{false};
    // The detached steps now running, and whether new ones are refused; under _stepsLock.
    mutable std::mutex _stepsLock;
    std::condition_variable _stepsEnded;
    int _stepsRunning = 0;
    bool _stepsCancelled = false;
    // Taken by the first completion test that decides a start, so each start has one outcome.
    std::atomic<bool> _startOutcomeTaken{false};

    // The bridge application and the console sink, owned; under _zudLock.
    mutable std::mutex _zudLock;
    duzuraz::zud::ZUDApplication* _zud = nullptr;
    duzuraz::DURAdiroz::Log::ConsoleSink* _consoleSink = nullptr;

    mutable std::mutex _logQueueLock;
    pf::Ref<pf::DispatchQueue> _logQueue;

    // These live as long as the facade; only what they guard is reset.
    std::mutex _pingLock;
    std::mutex _loginLock;
    // Under _loginLock.
    AccountFlow _accountFlow = AccountFlow::none;
    uint64_t _accountFlowGeneration = 0;
    std::string _userEmail, _userPassword;
    std::mutex _validateDeviceLock;
    std::optional<DuzurazVazObjectCallback> _validateDeviceCallback;
    std::mutex _gettingDeviceTokensLock;
    bool _gettingDeviceTokens = false;
    std::mutex _scheduledPreferredLanguagesLock;
};
