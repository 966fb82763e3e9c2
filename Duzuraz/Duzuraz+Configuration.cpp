// The facade's configuration: applying a document, the configuration service's requests, the
// request builder of the account service, the schedules of the periodic jobs and the small
// services the library calls.
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/ConfigParser.h"
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/PeriodicWorkerTasks.h"
#include "Duzuraz/ServiceRequest.h"
#include "Duzuraz/URLEncode.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <cstdlib>

namespace {

constexpr int64_t kInitialConfigurationFailedCode = 128;
constexpr int64_t kReconfigurationFailedCode = 129;
constexpr int64_t kUnsupportedSWVersionCode = 148;
constexpr int64_t kInternalHTTPErrorCode = 4;
constexpr int64_t kInternalUnreadableConfigurationCode = 10;
constexpr const char* kHTTPStatusCodeKey = "HTTP_STATUS_CODE";
constexpr int kConfigurationAttempts = 3;
constexpr double kFirstAttemptTimeout = 60, kRetryTimeout = 30, kReconfigureTimeout = 60;
constexpr double kPreferredLanguagesImmediately = 0.1, kPreferredLanguagesAfterSuccess = 14400,
                 kPreferredLanguagesAfterFailure = 5;

std::string encoded(const std::optional<std::string>& text) {
    return urlEncodeByReplacingPercentEscapesUsingEncoding(text.value_or(""));
}

bool isHTTPSURLText(const std::string& text) {
    const pf::URL url = pf::URL::URLWithString(text);
    return !url.isNull() && url.isHTTPSURL() && !url.host().empty();
}

void refuse(const char* tag, const std::string& text) {
    const pf::URL url = pf::URL::URLWithString(text);
    _KRXLog(2, kKRXSystemLog, "Duzuraz configuration: %@ refused (%@://%@)", tag, url.isNull() ? "" : url.scheme(),
            url.isNull() ? text : url.host());
}

double doubleOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
int64_t integerOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }
// Only the exact text "false" turns a switch off.
bool switchOf(const std::string& text) { return text != "false"; }

std::optional<std::vector<std::string>> commaList(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    return parts;
}

pf::Value configurationResult(const ConfigParser& parser) {
    pf::Value result = pf::Value::dictionary();
    if (parser.builtinConfig()) result.setObjectForKey(parser.builtinConfig(), DuzurazNotificationUserInfoBuiltinConfig);
    if (parser.customDuzurazConfig())
        result.setObjectForKey(parser.customDuzurazConfig().object(), DuzurazNotificationUserInfoCustomConfig);
    return result;
}

}  // namespace

void Duzuraz::applyBuiltinConfig(const pf::Ref<BuiltinConfig>& config) {
    if (!config) return;
    std::lock_guard object(_objectLock);
    setReconfigureTimeInterval(config->timePeriodForReconfiguration());

    const std::optional<std::string> user = vimmera() ? userId() : std::nullopt;
    const auto feedUrl = [&](const char* tag, const std::optional<std::string>& url,
                             const std::optional<std::string>& fallback) -> std::optional<std::string> {
        if (!url) return fallback;
        if (!isHTTPSURLText(*url)) {
            refuse(tag, *url);
            return fallback;
        }
        return user ? pf::replaceAll(*url, "USER_ID", *user) : *url;
    };
    setUiBootUrl(feedUrl("ui_boot_url", config->uiBootUrl(), defaultUiBootUrl()));
    setGenericFeedUrl(feedUrl("generic_feed_url", config->genericFeedUrl(), defaultGenericFeedUrl()));

    // The ZADO endpoint stays on the service's host (or where the start put it).
    if (const std::optional<std::string> zado = config->zadoServerUrl()) {
        const std::string builtin = duzuraz::config::SystemData::kDefaultZadoUrl;
        const std::string current = zadoServerUrl().value_or(builtin);
        const std::string host = pf::URL::URLWithString(*zado).host();
        if (*zado == "default")
            setZadoServerUrl(builtin);
        else if (isHTTPSURLText(*zado) &&
                 (host == pf::URL::URLWithString(builtin).host() || host == pf::URL::URLWithString(current).host()))
            setZadoServerUrl(*zado);
        else
            refuse("zadoserverurl", *zado);
    }

    // The interface host: a built-in one or the one the start named; without one in the
    // document, the start's stays.
    const std::optional<std::string> parameterHost = get(&Fields::apiServerHostnameParameter);
    std::string host = parameterHost.value_or(kDefaultApiServerHostname);
    if (const std::optional<std::string> documentHost = config->duzurazApiHost()) {
        if (*documentHost == kDefaultApiServerHostname || *documentHost == kDefaultTestApiServerHostname ||
            documentHost == parameterHost)
            host = *documentHost;
        else
            _KRXLog(2, kKRXSystemLog, "Duzuraz configuration: duzuraz_api_host refused (%@)", *documentHost);
    }
    setApiServerHostname(host);
    setConfigServerUrl(pf::format(vimmera() ? kTarnbyConfigServerUrl : kDravikConfigServerUrl, host));

    setGeolocation(config->geolocation());
    setGeolocationCountry(config->geolocation_country());
    setGeolocationStatus(config->geolocation_status());
    setGeolocationLocale(config->geolocation_locale());
    setGeolocationLanguage(config->geolocation_language());

    Applied values;
    values.applied = true;
    values.moviePeakBandwidthMultiplier = doubleOf(config->moviePeakBandwidthMultiplier());
    values.selectedCdnBandwidthMultiplier = doubleOf(config->selectedCdnBandwidthMultiplier());
    values.cdnOpenConnectForcedGroup = commaList(config->cdnOpenConnectForcedGroup());
    values.roundForTargetDuration = switchOf(config->roundForTargetDuration());
    values.stallNotificationIntrplay = switchOf(config->stallNotificationIntrplay());
    values.http500RetriesMethod = switchOf(config->http500RetriesMethod());
    values.supportAssistiveAudio = switchOf(config->supportAssistiveAudio());
    values.supportTitleAudioSelection = switchOf(config->supportTitleAudioSelection());
    if (std::optional<pf::Value> flags = pf::JSONObjectWithData(config->hlsFlags()); flags && flags->isDictionary())
        values.hlsFlags = *flags;
    values.connectTimeoutMS = integerOf(config->connectTimeoutMS());
    values.connectTimeoutSlowMS = integerOf(config->connectTimeoutSlowMS());
    values.connectRetries = integerOf(config->connectRetries());
    values.prefetchTimeoutInSeconds = integerOf(config->prefetchTimeoutInSeconds());
    values.headerDownloaderCacheSize = integerOf(config->headerDownloaderCacheSize());
    values.contentHeaderCacheEnabled = switchOf(config->contentHeaderCacheEnabled());
    values.movieNorminalToPeakBandwidthMultiplier = doubleOf(config->movieNorminalToPeakBandwidthMultiplier());
    values.movieIFrameBandwidthMultiplier = doubleOf(config->movieIFrameBandwidthMultiplier());
    values.initialBitrateCapKbps = integerOf(config->initialBitrateCapKbps());
    values.manifestExpirationInSeconds = integerOf(config->manifestExpirationInSeconds());
    std::lock_guard guard(_fieldsLock);
    _applied = std::move(values);
}

std::string Duzuraz::configQueryParams() {
    return pf::format("v=%@&esn=%@&device_type=%@&application_v=%@&application_name=%@&certification_version=%d&%@=%@",
                      encoded(apiVersion()), encoded(esn()), encoded(esnPrefix()), encoded(userAgentApplicationVersion()),
                      encoded(applicationName()), certificationVersion(), encoded(kDuzurazQueryParamRouting),
                      encoded(kDuzurazQueryParamRedirect));
}

namespace {

std::string configurationURL(Duzuraz& facade, const pf::Value& params) {
    std::string url = pf::format("%@?%@", facade.configServerUrl().value_or(""), facade.configQueryParams());
    if (const pf::Value& customer = params[kDuzurazConfigureParameterCustomer]; customer.isString())
        url += pf::format("&user=%@", encoded(customer.stringValue()));
    return url;
}

DuzurazConfigClassRegistry::Factory customConfigurationFactory(const pf::Value& name) {
    return name.isString() ? DuzurazConfigClassRegistry::factoryNamed(name.stringValue())
                           : DuzurazConfigClassRegistry::Factory();
}

}  // namespace

void Duzuraz::setServiceIdentityForTesting(std::string apiVersion, std::string esnPrefix,
                                           std::string applicationVersion, std::string applicationName) {
    std::lock_guard guard(_fieldsLock);
    _fields.apiVersion = std::move(apiVersion);
    _fields.esnPrefix = std::move(esnPrefix);
    _fields.userAgentApplicationVersion = std::move(applicationVersion);
    _fields.applicationName = std::move(applicationName);
}

void Duzuraz::setConfigurationTimeoutScaleForTesting(double scale) {
    std::lock_guard guard(_fieldsLock);
    _configurationTimeoutScale = scale;
}

// A GET that never answers from the local cache and trusts the developer's CA file when set.
static pf::URLRequest configurationRequest(const std::string& url, double timeout,
                                           const std::optional<std::string>& trustAnchors) {
    pf::URLRequest request(pf::URL::URLWithString(url), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                           timeout);
    if (trustAnchors) request.setExtraTrustAnchorFile(*trustAnchors);
    return request;
}

pf::Value Duzuraz::configureError(const pf::Value& params, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    const std::string url = configurationURL(*this, params);
    double scale;
    {
        std::lock_guard guard(_fieldsLock);
        scale = _configurationTimeoutScale;
    }
    pf::Ref<pf::Error> lastError;
    int lastStatus = 0;
    for (int attempt = 0; attempt < kConfigurationAttempts; ++attempt) {
        if (attempt > 0)
            postNotificationNameObjectUserInfo(DuzurazDidRetryingInitialConfigurationNotification,
                                               pf::Ref<pf::Object>(this),
                                               pf::Value::dictionary({{DuzurazNotificationUserInfoRetryCount, attempt},
                                                                      {DuzurazNotificationUserInfoMaxRetries,
                                                                       kConfigurationAttempts - 1}}));
        const pf::URLRequest request = configurationRequest(
            url, (attempt == 0 ? kFirstAttemptTimeout : kRetryTimeout) * scale, serviceTrustAnchorFile());
        _KRXLog(4, kKRXSystemLog, "Duzuraz configuration: %@ (attempt %d)", serviceURLWithoutQuery(request.url()), attempt + 1);
        const ServiceReply reply = sendServiceRequest(request);
        lastStatus = reply.status;
        lastError = nullptr;
        if (reply.status != 200) {
            lastError = reply.error;
            continue;
        }
        const std::optional<std::string> text = serviceReplyText(reply.body);
        if (!text) continue;
        ConfigParser parser(customConfigurationFactory(customDuzurazConfigClass()));
        if (parser.parse(*text)) return configurationResult(parser);
        lastError = DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(kInternalUnreadableConfigurationCode, nullptr);
    }
    if (!lastError && lastStatus >= 300)
        lastError = DuzurazError::duzurazInternalErrorWithCodeExtraUserInfoUnderlyingError(
            kInternalHTTPErrorCode, pf::Value::dictionary({{kHTTPStatusCodeKey, lastStatus}}), nullptr);
    if (error) *error = DuzurazError::duzurazErrorWithCodeUnderlyingError(kInitialConfigurationFailedCode, lastError);
    return pf::Value();
}

void Duzuraz::configure(const pf::Value& params) {
    pf::Ref<pf::Error> error;
    const pf::Value result = configureError(params, &error);
    if (result.count() > 0)
        postNotificationNameObjectUserInfo(DuzurazDidInitialConfigurationNotification, pf::Ref<pf::Object>(this), result);
    else
        postNotificationNameObjectError(DuzurazDidFailInitialConfigurationNotification, pf::Ref<pf::Object>(this), error);
}

void Duzuraz::reconfigure(const pf::Value& params) {
    double scale;
    {
        std::lock_guard guard(_fieldsLock);
        scale = _configurationTimeoutScale;
    }
    const pf::URLRequest request =
        configurationRequest(configurationURL(*this, params), kReconfigureTimeout * scale, serviceTrustAnchorFile());
    // A sign-in in progress sets its own configuration.
    if (loginProcessing()) return;
    _KRXLog(4, kKRXSystemLog, "Duzuraz reconfiguration: %@", serviceURLWithoutQuery(request.url()));
    const ServiceReply reply = sendServiceRequest(request);
    if (reply.status != 200) {
        const pf::Ref<pf::Error> http = DuzurazError::duzurazInternalErrorWithCodeExtraUserInfoUnderlyingError(
            kInternalHTTPErrorCode, pf::Value::dictionary({{kHTTPStatusCodeKey, reply.status}}), reply.error);
        postNotificationNameObjectError(DuzurazDidFailUpdateConfigurationNotification, pf::Ref<pf::Object>(this),
                                        DuzurazError::duzurazErrorWithCodeUnderlyingError(kReconfigurationFailedCode, http));
        return;
    }
    const std::optional<std::string> text = serviceReplyText(reply.body);
    if (!text) return;
    ConfigParser parser(customConfigurationFactory(customDuzurazConfigClass()));
    if (!parser.parse(*text)) {
        postNotificationNameObjectError(
            DuzurazDidFailUpdateConfigurationNotification, pf::Ref<pf::Object>(this),
            DuzurazError::duzurazErrorWithCodeUnderlyingError(
                kReconfigurationFailedCode,
                DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(kInternalUnreadableConfigurationCode, nullptr)));
        return;
    }
    if (loginProcessing()) return;
    postNotificationNameObjectUserInfo(DuzurazDidUpdateConfigurationNotification, pf::Ref<pf::Object>(this),
                                       configurationResult(parser));
}

void Duzuraz::scheduleReconfigure() {
    pf::Ref<PeriodicWorkerThread> worker = periodicWorkerThread();
    if (!worker) return;
    worker->addPeriodicWorkerTask(pf::make<ReconfigurePeriodicWorkerTask>(
        reconfigureTimeInterval(), pf::IWeak<PeriodicWorkerTaskDelegate>(worker)));
}

void Duzuraz::scheduleFetchPreferredLanguage(bool immediately) {
    {
        std::lock_guard guard(_scheduledPreferredLanguagesLock);
        if (scheduledPreferredLanguages()) return;
        setScheduledPreferredLanguages(true);
    }
    const double interval = immediately                 ? kPreferredLanguagesImmediately
                            : preferredLanguagesSuccess() ? kPreferredLanguagesAfterSuccess
                                                          : kPreferredLanguagesAfterFailure;
    pf::Ref<PeriodicWorkerThread> worker = periodicWorkerThread();
    if (!worker) return;
    worker->addPeriodicWorkerTask(
        pf::make<FetchPreferredLanguagesPeriodicWorkerTask>(interval, pf::IWeak<PeriodicWorkerTaskDelegate>(worker)));
}

pf::URLRequest Duzuraz::urlRequestInternal(const std::string& url, const pf::Value& params,
                                           const std::optional<std::string>& method) {
    std::map<std::string, std::string> entries;
    for (const std::string& key : params.allKeys()) {
        const pf::Value& value = params[key];
        entries[key] = value.isString() ? value.stringValue() : value.description();
    }
    const auto put = [&entries](const char* key, const std::optional<std::string>& value) {
        if (value) entries[key] = *value;
    };
    put("application_name", applicationName());
    put("application_v", userAgentApplicationVersion());
    put("esn", esn());
    put("device_type", esnPrefix());
    put("user_id", userId());
    entries["certification_version"] = std::to_string(certificationVersion());
    entries["uuid"] = apiUUID();
    put("country", geolocationCountry());
    put("languages", preferredLanguagesForApi());
    entries[kDuzurazQueryParamRouting] = kDuzurazQueryParamRedirect;

    std::string full = url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : entries) {
        full += separator;
        full += encoded(key) + "=" + encoded(value);
        separator = '&';
    }
    pf::URLRequest request(pf::URL::URLWithString(full));
    if (method) request.setHTTPMethod(*method);
    if (std::optional<std::string> anchors = serviceTrustAnchorFile()) request.setExtraTrustAnchorFile(*anchors);
    return request;
}

void Duzuraz::resetFeedUrls() {
    setUiBootUrl(defaultUiBootUrl());
    setGenericFeedUrl(defaultGenericFeedUrl());
}

bool Duzuraz::updateStaleCredentials() {
    std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared();
    return services && services->fetchUserId().has_value();
}

void Duzuraz::unsupportedSWVersion(const std::optional<std::string>& message) {
    const pf::Ref<pf::Error> error = DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
        kUnsupportedSWVersionCode, pf::Value(), message, nullptr);
    postNotificationNameObjectUserInfo(DuzurazUnsupportedSWVersionNotification, pf::Ref<pf::Object>(this),
                                       pf::Value::dictionary({{DuzurazNotificationUserInfoError, error}}));
}

void Duzuraz::cookieChanged(pf::Notification*) { setCookiesDirty(true); }

bool Duzuraz::openConnectForced() {
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    if (!preferences) return false;
    (void)preferences->synchronize();
    return preferences->boolForKeyDefaultValue(kDuzurazForceOpenConnectKey, false);
}

pf::Value Duzuraz::reportablePlaybackActionId() {
    std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared();
    return services ? services->reportableActionId() : pf::Value::dictionary();
}
