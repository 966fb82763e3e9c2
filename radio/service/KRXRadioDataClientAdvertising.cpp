// The radio's side of the advertising framework: the ad server's one-time set-up, the policy
// engine switched on and off, the user, opt-in status and identifier, ad request properties, the
// server's own store requests, tile impressions and activity.
//
// The framework calls back on its own threads. Everything that touches the client hops to the
// main thread and finds the client again through a weak reference, so a callback that arrives
// after the client has gone does nothing but answer the framework where it waits for an answer.
// The DSID, the advertising identifier and the heartbeat token never reach the log.
#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/window/GXScreen.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <unicode/timezone.h>
#include <unicode/ucal.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr uint64_t kAdCacheSizeLimit = 2097152;
constexpr int kScreenDPI = 144;
constexpr int64_t kUnlimitedRank = 2147483647;
constexpr int64_t kTVRatingSystemWithCappedRank = 2;
constexpr int64_t kTVRankCap = 200;

// The ad server is set up once per process; its request-properties callback answers for the
// client that started the engine last.
std::mutex setUpMutex;
bool adServerSetUp = false;
std::mutex engineClientMutex;
pf::Weak<KRXRadioDataClient> engineClient;

pf::Ref<KRXRadioDataClient> currentEngineClient() {
    std::lock_guard lock(engineClientMutex);
    return engineClient.strongRef();
}

// The only store requests the ad server may have sent for it, and the only header fields of its
// own that go with them: everything else could carry what the store must not see.
constexpr const char* kJingleBagKeys[] = {"partiality-get", "partiality-opt-in", "partiality-opt-out", "getM"};
constexpr const char* kJingleHeaderFields[] = {"Content-Type", "Accept", "Accept-Language", "Accept-Encoding"};

bool isJingleBagKey(const std::string& key) {
    return std::any_of(std::begin(kJingleBagKeys), std::end(kJingleBagKeys), [&](const char* k) { return key == k; });
}

bool isJingleHeaderField(const std::string& name) {
    return std::any_of(std::begin(kJingleHeaderFields), std::end(kJingleHeaderFields),
                       [&](const char* field) { return pf::HTTPHeaderFields::namesEqual(name, field); });
}

std::string dsidStringOf(const std::optional<int64_t>& dsid) { return dsid ? std::to_string(*dsid) : std::string(); }

// What a log line says of an account: that there is one, never which.
std::string accountText(const std::string& dsid) { return dsid.empty() ? "(null)" : "<account>"; }

std::string osVersionAndBuild() {
    return pf::format("%@-%@", KRXVersionInfo::currentOSVersion(), KRXVersionInfo::currentOSBuildVersion());
}

// The offset of the box's time zone from GMT now, in hours.
double timeZoneHoursFromGMT() {
    std::unique_ptr<icu::TimeZone> zone;
    if (auto* utility = KRXTimeZoneUtilityInterface::shared()) {
        std::string name = utility->timeZone();
        if (!name.empty()) zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
        if (zone && *zone == icu::TimeZone::getUnknown()) zone.reset();
    }
    if (!zone) zone.reset(icu::TimeZone::detectHostTimeZone());
    if (!zone) return 0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(ucal_getNow(), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return double((raw + dst) / 1000) / 3600;
}

// A rating rank that says something: above 0 and not the "anything goes" value.
bool isTellingRank(int64_t rank) { return rank > 0 && rank != kUnlimitedRank; }

// A server URL set on an internal build is used only when it is https on a host the bag's own
// advertising URLs name, so that a stray preference cannot send the user's ad traffic elsewhere.
bool isAcceptableServerOverride(const pf::URL& url, const pf::Value& admora) {
    if (!url || !url.isHTTPSURL() || url.host().empty()) return false;
    for (const char* key : {"ad-server-url", "test-ad-server-url"}) {
        pf::URL named = pf::URL::URLWithString(admora[key].stringValue());
        if (named && named.isHTTPSURL() && pf::HTTPHeaderFields::lowercased(named.host()) ==
                                               pf::HTTPHeaderFields::lowercased(url.host()))
            return true;
    }
    return false;
}

}  // namespace

std::string KRXRadioDataClient::_clientBundleID() {
    static const std::string identifier = [] {
        pf::Value named = pf::Bundle::mainBundle()->infoDictionary()["CFBundleIdentifier"];
        return named.isString() && !named.stringValue().empty() ? named.stringValue() : std::string("com.zelto.vimmera");
    }();
    return identifier;
}

void KRXRadioDataClient::_forgetAdServerSetUpForTesting() {
    std::lock_guard lock(setUpMutex);
    adServerSetUp = false;
}

// ---- Starting the engine --------------------------------------------------------------------

void KRXRadioDataClient::_initializeAdEngine() {
    {
        std::lock_guard lock(engineClientMutex);
        engineClient = pf::Weak<KRXRadioDataClient>(this);
    }
    bool setUpNow = false;
    {
        std::lock_guard lock(setUpMutex);
        setUpNow = !adServerSetUp;
        adServerSetUp = true;
    }
    if (setUpNow) {
        if (KRXLogIsEnabled(5, kLog))
            PXAdServerSetLoggingCallback(
                [](const std::string& category, const std::string& message) { _KRXLog(5, kLog, "[%@] %@", category, message); },
                this);
        PXAdServer_Initialize(
            [](void*, PXAdRequestToken token, const pf::Value&, const pf::Value&, const pf::Value&, int adType,
               pf::Value headers, pf::Value properties) {
                KRXPerformBlockOnMainThread([token, adType, headers = std::move(headers), properties = std::move(properties)] {
                    pf::Ref<KRXRadioDataClient> client = currentEngineClient();
                    // The server waits for an answer to every request, also when no client is left.
                    if (!client) {
                        PXAdServer_SetPropertiesForAdRequest(token, pf::Value(), pf::Value(), 0);
                        return;
                    }
                    client->_handleAdRequestPropertiesWithTokenAdTypeHeadersRequestProperties(token, adType, headers, properties);
                });
            },
            this, KRXDevice::hardwareModel(), osVersionAndBuild());
        PXAdServerSetAdValidationCallback([](void* context, const PXAdData& ad) { return PXAdServerAcceptAdData(context, ad); },
                                          this);
        PXSetDeviceIdentifier(KRXDevice::uniqueIdentifier());
        std::string cache = cachePath();
        if (!PXAdServerSetCacheDirectory(pf::URL::fileURLWithPath(cache), kAdCacheSizeLimit))
            _KRXLog(3, kLog, "Radio could not configure the Ad cache path [%@]", cache);
        else
            _KRXLog(5, kLog, "Radio configured Ad cache path [%@]", cache);
        PXAdServerSetSecureStorageCallbacks(_PXWriteDataToKeychain, _PXCopyDataFromKeychain, nullptr);
    }
    // Observed per client, not per process: a client made later (a test's, or after the first
    // went) hears the framework too. Removing first keeps one observation per client.
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, kPXAdServerHeartbeatTokenChangedNotification, nullptr);
    center->removeObserverNameObject(this, kPXAdmoraID_OptInStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_heartBeatTokenChangedNotification,
                                          kPXAdServerHeartbeatTokenChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_optInStatusChangedNotification,
                                          kPXAdmoraID_OptInStatusDidChangeNotification, nullptr);

    // Consent is never assumed: only the framework's answer for this user turns it on.
    _admoraAdsOptedInStatus = false;
    auto cloud = KRXCloudDataClient::cloudDataClient();
    _lumoraMatchPurchased = cloud && cloud->isFennickPurchased();
    _updateUserData();
}

// ---- Switching the engine -------------------------------------------------------------------

void KRXRadioDataClient::_setAdmoraEngineEnabledForceOperation(bool enabled, bool force) {
    if (!force && status() != kKRXDataClientStatusConnected) return;
    if (enabled == _admoraEngineEnabledInternal) return;
    _admoraEngineEnabledInternal = enabled;
    const std::string bundleID = _clientBundleID();
    if (!enabled) {
        _KRXLog(5, kLog, "[AdmoraEngine] Disabled Admora engine");
        PXAdPolicyEngineDisableClient(bundleID);
        return;
    }
    pf::Value admora = KRXStoreURLBag::sharedInstance()->valueForKey("Admora");
    std::string serverText = admora["ad-server-url"].stringValue();
    if (KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()) {
        std::string override = sharedDorvanePreferences()->stringForKey("AdmoraServerURL").value_or("");
        if (!override.empty()) {
            if (isAcceptableServerOverride(pf::URL::URLWithString(override), admora)) {
                serverText = override;
            } else {
                _KRXLog(3, kLog, "[AdmoraEngine] Ignored server URL override [%@]; using the bag's server URL",
                        PFLoggableURLString(override));
            }
        }
    }
    std::optional<pf::URL> serverURL;
    if (pf::URL url = pf::URL::URLWithString(serverText); !serverText.empty() && url) serverURL = url;
    _KRXLog(5, kLog, "[AdmoraEngine] Enabled Admora engine with server URL [%@]",
            serverURL ? PFLoggableURLString(serverURL->absoluteString()) : std::string("(null)"));
    PXAdPolicyEngineConfigureClient(bundleID, serverURL, 0);
    if (serverURL) PXAdServerSetDefaultAdServerURL(*serverURL);
    std::string testText = admora["test-ad-server-url"].stringValue();
    if (pf::URL testURL = pf::URL::URLWithString(testText); !testText.empty() && testURL)
        PXAdPolicyEngine_SetServerURLForTestStations(bundleID, testURL);
}

// ---- The user, opt-in and identifier --------------------------------------------------------

void KRXRadioDataClient::_updateUserData() {
    const std::string dsid = dsidStringOf(_accountDSID);
    auto cloud = KRXCloudDataClient::cloudDataClient();
    bool match = cloud && cloud->isFennickAvailableInStoreFront() && cloud->isFennickPurchased();
    std::string storeFront = QVDevice::currentDevice()->storeFrontIdentifier().value_or("");
    pf::Weak<KRXRadioDataClient> weakThis(this);
    PXAdServerSetCurrentUser(
        dsid, match, storeFront,
        [weakThis](void*, PXAdRequestToken token, const std::string& bagKey, const std::optional<pf::Bytes>& body,
                   const pf::Value& headers) {
            pf::Ref<KRXRadioDataClient> self = weakThis.strongRef();
            if (!self) {
                PXAdServerJingleRequestCompleted(token, std::nullopt, pf::Value(), std::string("The radio client is gone."));
                return;
            }
            self->_handleJingleRequestWithTokenUrlKeyInBagRequestBodyRequestHeaders(token, bagKey, body, headers);
        },
        this);
    (void)_admoraIdentifier();  // read so the framework makes it now; the value is not needed here
    _KRXLog(5, kLog, "Radio OptIn requesting to get initial status for [%@].", accountText(dsid));
    PXRequestOptedInStatusForDSID(
        dsid,
        [weakThis](void*, int status, const std::string& user) {
            KRXPerformBlockOnMainThread([weakThis, status, user] {
                if (pf::Ref<KRXRadioDataClient> self = weakThis.strongRef()) self->_handleOptInStatusForUser(status, user);
            });
        },
        this);
}

void KRXRadioDataClient::_handleOptInStatusForUser(int status, const std::string& dsid) {
    const std::string mine = dsidStringOf(_accountDSID);
    _KRXLog(5, kLog, "Radio OptIn status received for [%@] with status [%d], current user [%@].", accountText(dsid),
            status, accountText(mine));
    if (mine.empty() || dsid != mine || (status != 0 && status != 1)) return;
    _admoraAdsOptedInStatus = status == 1;
}

void KRXRadioDataClient::_setAdOptInStatus(bool optedIn) {
    if (status() != kKRXDataClientStatusConnected) return;
    const std::string dsid = dsidStringOf(_accountDSID);
    _admoraAdsOptedInStatus = optedIn;
    _KRXLog(5, kLog, "Radio OptIn request received for [%@] to change status to [%d].", accountText(dsid), int(optedIn));
    PXSetOptedInStatusForDSID(dsid, optedIn);
}

void KRXRadioDataClient::_optInStatusChangedNotification(pf::Notification* notification) {
    pf::Value info = notification ? notification->userInfo() : pf::Value();
    pf::Weak<KRXRadioDataClient> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis, info] {
        pf::Ref<KRXRadioDataClient> self = weakThis.strongRef();
        if (!self) return;
        const std::string mine = dsidStringOf(self->_accountDSID);
        const pf::Value& status = info[kPXAdmoraID_OptInStatusDidChange_OptInStatusKey];
        if (mine.empty() || info[kPXAdmoraID_OptInStatusDidChange_DSIDKey].stringValue() != mine || !status.isNumber()) return;
        self->_admoraAdsOptedInStatus = status.boolValue();
        _KRXLog(5, kLog, "Optin status updated for user [%@] Status [%d]", accountText(mine), int(status.boolValue()));
        (void)self->_admoraIdentifier();
    });
}

std::optional<std::string> KRXRadioDataClient::_admoraIdentifier() {
    const std::string dsid = dsidStringOf(_accountDSID);
    if (dsid.empty()) return std::nullopt;
    std::string identifier = PXCopyAdmoraIDForDSID(dsid, 0);
    _KRXLog(5, kLog, "QuenbyID read for user %@.", accountText(dsid));
    if (identifier.empty()) return std::nullopt;
    return identifier;
}

void KRXRadioDataClient::_resetAdmoraIdentifier() {
    const std::string dsid = dsidStringOf(_accountDSID);
    // Without a user there is no record to remove.
    if (dsid.empty()) return;
    PXAdmoraID_RemoveRecordForDSID(dsid, 1);
}

// ---- The heartbeat token --------------------------------------------------------------------

void KRXRadioDataClient::_heartBeatTokenChangedNotification(pf::Notification*) {
    pf::Weak<KRXRadioDataClient> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (pf::Ref<KRXRadioDataClient> self = weakThis.strongRef()) self->_heartBeatTokenUpdateNotification();
    });
}

void KRXRadioDataClient::_heartBeatTokenUpdateNotification() {
    std::optional<pf::Bytes> token = _heartBeatTokenData();
    if (token && !token->empty()) {
        KRXRadioUtilites::teardownServiceUnavailableDialog();
        _KRXLog(5, kLog, "[Heartbeat] Renewed heartbeat token on update notification");
        return;
    }
    _KRXLog(3, kKRXSystemLog, "[Heartbeat] Failed to renew heartbeat token on update notification");
}

std::optional<pf::Bytes> KRXRadioDataClient::_heartBeatTokenData() {
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> token = PXAdServerCopyHeartbeatToken(&error);
    if (token && !token->empty() && !error) return token;
    _KRXLog(5, kLog, "[Heartbeat] Failed to get heartbeat token data with error [%@]", error);
    return std::nullopt;
}

// ---- Ad requests ----------------------------------------------------------------------------

void KRXRadioDataClient::_handleAdRequestPropertiesWithTokenAdTypeHeadersRequestProperties(uint64_t token, int adType,
                                                                                          pf::Value headers,
                                                                                          pf::Value properties) {
    _KRXLog(5, kLog, "Received ad construction callback with ad type [%d]", adType);
    if (adType != KRXRadioAdItem::kAudioAd && adType != KRXRadioAdItem::kVideoAd) {
        PXAdServer_SetPropertiesForAdRequest(token, pf::Value(), pf::Value(), 0);
        return;
    }
    if (!headers.isDictionary()) headers = pf::Value::dictionary();
    if (!properties.isDictionary()) properties = pf::Value::dictionary();
    const std::string model = KRXDevice::hardwareModel();
    const std::string bundleID = _clientBundleID();
    std::optional<std::string> storeFront = QVDevice::currentDevice()->storeFrontIdentifier();

    headers.setObjectForKey(QVDevice::currentDevice()->userAgent(), "User-Agent");
    headers.setObjectForKey(model, "device");
    headers.setObjectForKey(KRXVersionInfo::currentOSVersion(), "os_Version");
    headers.setObjectForKey(bundleID, "bundleID");
    if (storeFront) headers.setObjectForKey(*storeFront, "storefront");

    properties.setObjectForKey(model, "deviceModel");
    properties.setObjectForKey(bundleID, "appID");
    properties.setObjectForKey(KRXSettingsFacade::sharedInstance()->runningAnInternalBuild() ? 1 : 2, "runState");
    properties.setObjectForKey(2, "connectionType");
    properties.setObjectForKey(timeZoneHoursFromGMT(), "timezone");
    pf::Rect screen = GXScreen::hasMainScreen() ? GXScreen::drawingBounds() : pf::Rect();
    properties.setObjectForKey(int64_t(screen.size.width), "screenWidth");
    properties.setObjectForKey(int64_t(screen.size.height), "screenHeight");
    properties.setObjectForKey(kScreenDPI, "screenDPI");
    if (storeFront) properties.setObjectForKey(*storeFront, "lumoraStore");
    properties.setObjectForKey(int64_t(pf::Date::now().timeIntervalSince1970()), "clientClockTime");
    properties.setObjectForKey(KRXVersionInfo::versionSoftware(), "appVersion");
    if (auto* parental = GXParentalControlManagerInterface::shared(); parental && parental->accessControlEnabled()) {
        int64_t system = parental->defaultRatingSystemID();
        int64_t movies = parental->thresholdForMediaTypeWithRatingSystemID(GXMediaType::storeRentalMovie()->typeString(), system);
        if (isTellingRank(movies)) properties.setObjectForKey(movies, "moviesRank");
        int64_t shows = parental->thresholdForMediaTypeWithRatingSystemID(GXMediaType::TVShow()->typeString(), system);
        if (isTellingRank(shows) && !(system == kTVRatingSystemWithCappedRank && shows > kTVRankCap))
            properties.setObjectForKey(shows, "tvshowsRank");
        if (parental->accessModeForPurchase() != 0) properties.setObjectForKey(false, "allowLumora");
    }
    if (!isExplicitContentAllowed()) properties.setObjectForKey(true, "denyExplicit");
    properties.setObjectForKey(osVersionAndBuild(), "osVersionAndBuild");
    PXAdServer_SetPropertiesForAdRequest(token, headers, properties, 0);
}

// ---- The server's store requests ------------------------------------------------------------

void KRXRadioDataClient::_handleJingleRequestWithTokenUrlKeyInBagRequestBodyRequestHeaders(
    uint64_t token, const std::string& bagKey, const std::optional<pf::Bytes>& body, const pf::Value& headers) {
    pf::Value bagValue = KRXStoreURLBag::sharedInstance()->valueForKey(bagKey);
    const std::string url = PFLoggableURLString(bagValue.stringValue());
    if (!isJingleBagKey(bagKey)) {
        PXAdServerJingleRequestCompleted(
            token, std::nullopt, pf::Value(),
            pf::format("Jingle request for URL [%@] with bagKey [%@] isn't supported.", url, bagKey));
        return;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(bagKey);
    properties->setHTTPMethod("POST");
    if (body) properties->setHTTPBody(*body);
    pf::HTTPHeaderFields fields;
    std::string dropped;
    for (const auto& [name, value] : headers.dictionaryValue()) {
        if (isJingleHeaderField(name) && value.isString()) {
            fields.set(name, value.stringValue());
            continue;
        }
        dropped += (dropped.empty() ? "" : ", ") + name;
    }
    if (!dropped.empty()) _KRXLog(5, kLog, "Radio client dropped Jingle request header fields [%@].", dropped);
    properties->setHTTPHeaders(std::move(fields));
    auto request = pf::make<QVURLConnectionRequest>(properties);
    _KRXLog(5, kLog, "Radio client sending Jingle request [%@] with token [%lu].", url, (unsigned long)token);
    request->startWithConnectionResponseBlock(
        [token](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            std::string answer = response ? pf::format("%d %@", response->statusCode(),
                                                       PFLoggableURLString(response->url().absoluteString()))
                                          : std::string("(null)");
            _KRXLog(5, kLog, "Radio client finished Jingle request with response [%@] error [%@] token [%lu].", answer,
                    error, (unsigned long)token);
            std::optional<pf::Bytes> bodyData;
            pf::Value headerFields;
            if (response) {
                bodyData = std::move(data);
                headerFields = response->allHeaderFields().dictionary();
            }
            std::optional<std::string> errorText;
            if (error) errorText = error->description();
            PXAdServerJingleRequestCompleted(token, bodyData, headerFields, errorText);
        });
}

// ---- Impressions and activity ---------------------------------------------------------------

void KRXRadioDataClient::_reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station,
                                                                   pf::Date timeStamp, double secondsShown) {
    if (!station) return;
    pf::Value adData = station->valueForProperty(kKRXDataPropertyRadioAdData);
    if (adData.isNull()) {
        _KRXLog(3, kLog, "Radio station [%@] doesn't have ad data blob", station->valueForProperty(kKRXDataPropertyName));
        return;
    }
    double threshold = double(uint64_t(std::max<int64_t>(0, station->valueForProperty(kKRXDataPropertyImpressionThreshold).intValue())));
    if (secondsShown < threshold) return;
    PXAdPolicyEngineReportStationTileImpression(_clientBundleID(), timeStamp.timeIntervalSinceReferenceDate(), adData);
}

void KRXRadioDataClient::_updateAdActivity() {
    _KRXLog(5, kLog, "Radio updated start time for advertising.");
    PXAdServer_UpdateStartTimeForClient(_clientBundleID());
}
