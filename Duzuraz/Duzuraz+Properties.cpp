// The facade's switches, setters with effects, start-parameter table and small services.
#include "Duzuraz/Duzuraz.h"

#include "Duzuraz/DuzurazConfigProtocol.h"
#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazLocalization.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/Logger.h"
#include "Duzuraz/URLEncode.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"
#include "vaz/vurozu-core/src/MediaControl/DzhlsProtocol.h"

#include <algorithm>

using duzuraz::mediacontrol::DzhlsProtocol;

void Duzuraz::setDzhlsProtocol(bool on) {
    if (on != dzhlsProtocol()) {
        DzhlsProtocol::unregisterProtocol();
        if (on) {
            set(&Fields::localhost, std::string("127.0.0.1"));
            DzhlsProtocol::registerProtocol();
        }
    }
    set(&Fields::dzhlsProtocol, on);
}

void Duzuraz::registerDzhlsProtocol(bool on) {
    if (!dzhlsProtocol()) return;
    if (on)
        DzhlsProtocol::registerProtocol();
    else
        DzhlsProtocol::unregisterProtocol();
}

void Duzuraz::debugDzhlsProtocol(bool on) { DzhlsProtocol::setDebug(on); }

void Duzuraz::setLogToConsole(bool on) { Logger::sharedInstance().setLogEnabled(on); }

bool Duzuraz::isLoggingToConsole() const { return Logger::sharedInstance().logEnabled(); }

void Duzuraz::setVazLogLevel(int32_t level) {
    std::lock_guard guard(_zudLock);
    if (!_consoleSink) return;
    set(&Fields::vazLogLevel, level);
    _consoleSink->setLogLevel(level);
}

pf::Ref<pf::DispatchQueue> Duzuraz::logQueue() const {
    std::lock_guard guard(_logQueueLock);
    return _logQueue;
}

std::string Duzuraz::logQueryForDictionary(const pf::Value& dictionary) {
    std::string query = "object=vizo.log&method=log";
    for (const std::string& key : dictionary.allKeys()) {
        const pf::Value& value = dictionary[key];
        const std::string text = value.isString() ? value.stringValue() : value.description();
        query += pf::format("&%@=%@", urlEncodeByReplacingPercentEscapesUsingEncoding(key),
                           urlEncodeByReplacingPercentEscapesUsingEncoding(text));
    }
    return query;
}

void Duzuraz::log(const pf::Value& dictionary) {
    if (dictionary.count() == 0) return;
    {
        std::lock_guard guard(_zudLock);
        if (!_zud || !_zud->isLaunched()) return;
    }
    pf::Ref<pf::DispatchQueue> queue;
    {
        std::lock_guard guard(_logQueueLock);
        if (!_logQueue) _logQueue = pf::DispatchQueue::serial("com.duzuraz.velorn.log");
        queue = _logQueue;
    }
    queue->async([query = logQueryForDictionary(dictionary)] {
        duzuraz::zud::StringMap arguments;
        if (!arguments.setQuery(query, true)) return;
        if (duzuraz::zud::ZUD* core = duzuraz::zud::ZUD::instance())
            (void)core->send(duzuraz::zud::Request(&arguments));  // The bridge answers log lines with nothing.
    });
}

void Duzuraz::setPeriodicWorkerTimeInterval(double seconds) {
    set(&Fields::periodicWorkerTimeInterval, seconds);
    if (pf::Ref<PeriodicWorkerThread> worker = periodicWorkerThread()) worker->setInterval(seconds);
}

void Duzuraz::setDeviceLanguage(const std::optional<std::string>& language) {
    set(&Fields::deviceLanguage, language);
    buildPreferredLanguagesForApi();
}

void Duzuraz::setGeolocationLanguage(const std::optional<std::string>& language) {
    set(&Fields::geolocationLanguage, language);
    buildPreferredLanguagesForApi();
}

void Duzuraz::setUserAccountPreferredLanguages(const std::optional<std::vector<std::string>>& languages) {
    set(&Fields::userAccountPreferredLanguages, languages);
    buildPreferredLanguagesForApi();
}

void Duzuraz::buildPreferredLanguagesForApi() {
    std::vector<std::string> list = userAccountPreferredLanguages().value_or(std::vector<std::string>());
    const auto absent = [&list](const std::string& language) {
        return std::find(list.begin(), list.end(), language) == list.end();
    };
    if (std::optional<std::string> device = deviceLanguage(); device && absent(*device)) list.push_back(*device);
    if (std::optional<std::string> geolocation = geolocationLanguage(); geolocation && absent(*geolocation))
        list.push_back(*geolocation);
    std::optional<std::string> joined;
    for (const std::string& language : list) joined = joined ? *joined + "," + language : language;
    set(&Fields::preferredLanguagesForApi, joined);
    DuzurazLocalization::setPreferredLanguages(list);
    if (!vimmera()) return;
    // The box shows its own language already; the client hears of the others once it is ready.
    if (std::optional<std::string> device = deviceLanguage())
        list.erase(std::remove(list.begin(), list.end(), *device), list.end());
    if (DuzurazVizo::sharedInstance()->isReady()) DuzurazDevice::sharedInstance()->setUILanguages(list);
}

bool Duzuraz::testEnv() const {
    std::lock_guard object(_objectLock);
    return get(&Fields::testEnv);
}

void Duzuraz::setTestEnv(bool on) {
    std::lock_guard object(_objectLock);
    const int32_t state = runtimeState();
    if (state == 1 || state == 2) {
        const std::optional<std::string> host = apiServerHostname();
        std::optional<std::string> replaced;
        if (on && host == kDefaultApiServerHostname) replaced = kDefaultTestApiServerHostname;
        if (!on && host == kDefaultTestApiServerHostname) replaced = kDefaultApiServerHostname;
        if (replaced) {
            setApiServerHostname(replaced);
            setConfigServerUrl(pf::format(kTarnbyConfigServerUrl, *replaced));
        }
    }
    set(&Fields::testEnv, on);
}

std::optional<std::string> Duzuraz::zadoServerUrl() const {
    std::lock_guard object(_objectLock);
    return get(&Fields::zadoServerUrl);
}

void Duzuraz::setZadoServerUrl(const std::optional<std::string>& url) {
    std::lock_guard object(_objectLock);
    set(&Fields::zadoServerUrl, url);
    if (runtimeState() != 2 || !url) return;
    if (std::shared_ptr<duzuraz::config::SystemData> systemData = duzuraz::config::SystemDataRegistry::instance().get())
        systemData->setZadoUrl(*url);
}

std::optional<pf::URLRequest> Duzuraz::urlRequestParamsWithHttpMethod(const std::optional<std::string>& url,
                                                                      const pf::Value& params,
                                                                      const std::optional<std::string>& method) {
    if (runtimeState() != 2) return std::nullopt;
    if (cookiesDirty()) {
        setActivationTokensFromHttpCookies();
        setCookiesDirty(false);
    }
    if (!url) return std::nullopt;
    return urlRequestInternal(*url, params, method);
}

pf::Value Duzuraz::contentProfiles() const {
    pf::Value profiles = pf::Value::dictionary();
    if (!vimmera()) return profiles;
    profiles.setObjectForKey(pf::Value::array({11, 12, 13}), "video");
    profiles.setObjectForKey(pf::Value::array({24585, 24591}), "audio");
    return profiles;
}

void Duzuraz::registerDefaultParameterItems() {
    using Class = ParsableExecutable::ArgumentClass;
    const pf::IRef<DuzurazKeyValueCoding> target(pf::Ref<Duzuraz>(this));
    const std::pair<const char*, std::pair<const char*, Class>> table[] = {
        {DuzurazStartParamDuzurazTarget, {"targetType", Class::Number}},
        {DuzurazStartParamUserAgent, {"userAgent", Class::String}},
        {DuzurazStartParamVazLogLevel, {"vazLogLevel", Class::Number}},
        {DuzurazStartParamCustomDuzurazConfigClass, {"customDuzurazConfigClass", Class::None}},
        {DuzurazStartParamPeriodicWorkerInterval, {"periodicWorkerTimeInterval", Class::Number}},
        {DuzurazStartParamUseHttpServer, {"useHttpServer", Class::Number}},
        {DuzurazStartParamDefaultUiBootUrl, {"defaultUiBootUrl", Class::String}},
        {DuzurazStartParamPinnedCdnId, {"pinnedCdnId", Class::Number}},
        {DuzurazStartParamDeviceLanguage, {"deviceLanguage", Class::String}},
        {DuzurazStartParamZadoServerUrl, {"zadoServerUrl", Class::String}},
        {DuzurazStartParamAPIServerHostname, {"apiServerHostname", Class::String}},
        {DuzurazStartParamSWUpgraded, {"swUpgradedFromVersion", Class::String}},
        {DuzurazStartParamFactoryReset, {"factoryReset", Class::Number}},
        {DuzurazStartParamSupportUnmuxedStreams, {"supportUnmuxedStreams", Class::Number}},
    };
    std::map<std::string, pf::Ref<ParsableExecutable>> items;
    for (const auto& [key, entry] : table) items[key] = pf::make<ParsableExecutable>(target, entry.first, entry.second);
    set(&Fields::parameterItems, std::move(items));
}

bool Duzuraz::setValueForKey(const pf::Value& value, const std::string& key) {
    const auto text = [&value]() -> std::optional<std::string> {
        if (value.isNull()) return std::nullopt;
        return value.isString() ? value.stringValue() : value.description();
    };
    if (key == "targetType")
        set(&Fields::targetType, static_cast<int32_t>(value.intValue()));
    else if (key == "userAgent")
        setUserAgent(text());
    else if (key == "vazLogLevel")
        setVazLogLevel(static_cast<int32_t>(value.intValue()));
    else if (key == "customDuzurazConfigClass")
        setCustomDuzurazConfigClassNamed(value);
    else if (key == "periodicWorkerTimeInterval")
        setPeriodicWorkerTimeInterval(value.doubleValue());
    else if (key == "useHttpServer")
        setUseHttpServer(value.boolValue());
    else if (key == "defaultUiBootUrl")
        setDefaultUiBootUrl(text());
    else if (key == "pinnedCdnId")
        set(&Fields::pinnedCdnId, static_cast<int32_t>(value.intValue()));
    else if (key == "deviceLanguage")
        setDeviceLanguage(text());
    else if (key == "zadoServerUrl")
        setZadoServerUrl(text());
    else if (key == "apiServerHostname") {
        set(&Fields::apiServerHostnameParameter, text());
        setApiServerHostname(text());
    }
    else if (key == "swUpgradedFromVersion")
        setSwUpgradedFromVersion(text());
    else if (key == "factoryReset")
        setFactoryReset(value.boolValue());
    else if (key == "supportUnmuxedStreams")
        set(&Fields::supportUnmuxedStreams, value.boolValue());
    else
        return false;
    return true;
}

void Duzuraz::setCustomDuzurazConfigClassNamed(const pf::Value& value) {
    // Only a registered name picks a configuration class; nothing from outside names code to run.
    if (value.isString() && DuzurazConfigClassRegistry::factoryNamed(value.stringValue())) {
        setCustomDuzurazConfigClass(value);
        return;
    }
    _KRXLog(2, kKRXSystemLog, "Duzuraz: no configuration class is registered as \"%@\"; ignored",
            value.isString() ? value.stringValue() : value.description());
    setCustomDuzurazConfigClass(pf::Value());
}
