#include "Duzuraz/BuiltinConfig.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using Class = ParsableExecutable::ArgumentClass;

struct TagEntry {
    const char* tag;
    const char* key;
    Class argumentClass;
};

// Document tag -> key and the kind of text it takes.
constexpr TagEntry kTags[] = {
    {"user", "loginWithString", Class::String},
    {"country", "country", Class::String},
    {"geolocation", "geolocation", Class::String},
    {"geolocation.status", "geolocation_status", Class::String},
    {"geolocation.language", "geolocation_language", Class::String},
    {"geolocation.country", "geolocation_country", Class::String},
    {"geolocation.locale", "geolocation_locale", Class::String},
    {"ui_boot_url", "uiBootUrl", Class::URL},
    {"generic_feed_url", "genericFeedUrl", Class::URL},
    {"duzuraz_api_host", "duzurazApiHost", Class::String},
    {"env", "env", Class::String},
    {"test_zadodataurl", "testZadoDataUrl", Class::URL},
    {"test_zadoidentityurl", "testZadoIdentityUrl", Class::URL},
    {"test_zadologgingurl", "testZadoLoggingUrl", Class::URL},
    {"zadoserverurl", "zadoServerUrl", Class::URL},
    {"time_period_for_reconfiguration", "timePeriodForReconfiguration", Class::String},
    {"cdn_ranking_method", "cdnRankingMethod", Class::Number},
    {"cdn_measurement_method", "cdnMeasurementMethod", Class::Number},
    {"movie_peakbandwidth_multiplier", "moviePeakBandwidthMultiplier", Class::String},
    {"selected_cdn_bandwidth_multiplier", "selectedCdnBandwidthMultiplier", Class::String},
    {"stall_notification_intrplay", "stallNotificationIntrplay", Class::String},
    {"cdn_open_connect_forced", "cdnOpenConnectForcedGroup", Class::String},
    {"round_for_target_duration", "roundForTargetDuration", Class::String},
    {"http_500_retries_method", "http500RetriesMethod", Class::String},
    {"hls_flags", "hlsFlags", Class::String},
    {"connection_timeout", "connectTimeoutMS", Class::String},
    {"connection_timeout_slow", "connectTimeoutSlowMS", Class::String},
    {"connection_retries", "connectRetries", Class::String},
    {"prefetch_timeout_in_seconds", "prefetchTimeoutInSeconds", Class::String},
    {"header_downloader_cache_size", "headerDownloaderCacheSize", Class::String},
    {"enable_content_header_cache", "contentHeaderCacheEnabled", Class::String},
    {"movie_norminal_to_peak_bandwidth_multiplier", "movieNorminalToPeakBandwidthMultiplier", Class::String},
    {"movie_iframe_bandwidth_multiplier", "movieIFrameBandwidthMultiplier", Class::String},
    {"initial_bitrate_mask_wifi", "initialBitrateCapKbps", Class::String},
    {"manifest_expiration_in_seconds", "manifestExpirationInSeconds", Class::String},
    {"support_assistive_audio", "supportAssistiveAudio", Class::String},
    {"support_title_audio_selection", "supportTitleAudioSelection", Class::String},
};

std::optional<std::string> textOf(const pf::Value& value) {
    if (value.isNull()) return std::nullopt;
    return value.isString() ? value.stringValue() : value.description();
}

}  // namespace

const BuiltinConfig::OptionalTexts& BuiltinConfig::optionalTexts() {
    static const OptionalTexts table = {
        {"country", &Fields::country},
        {"geolocation", &Fields::geolocation},
        {"geolocation_status", &Fields::geolocation_status},
        {"geolocation_language", &Fields::geolocation_language},
        {"geolocation_country", &Fields::geolocation_country},
        {"geolocation_locale", &Fields::geolocation_locale},
        {"uiBootUrl", &Fields::uiBootUrl},
        {"genericFeedUrl", &Fields::genericFeedUrl},
        {"duzurazApiHost", &Fields::duzurazApiHost},
        {"testZadoDataUrl", &Fields::testZadoDataUrl},
        {"testZadoIdentityUrl", &Fields::testZadoIdentityUrl},
        {"testZadoLoggingUrl", &Fields::testZadoLoggingUrl},
        {"zadoServerUrl", &Fields::zadoServerUrl},
    };
    return table;
}

const BuiltinConfig::DefaultedTexts& BuiltinConfig::defaultedTexts() {
    static const DefaultedTexts table = {
        {"moviePeakBandwidthMultiplier", &Fields::moviePeakBandwidthMultiplier},
        {"selectedCdnBandwidthMultiplier", &Fields::selectedCdnBandwidthMultiplier},
        {"stallNotificationIntrplay", &Fields::stallNotificationIntrplay},
        {"cdnOpenConnectForcedGroup", &Fields::cdnOpenConnectForcedGroup},
        {"roundForTargetDuration", &Fields::roundForTargetDuration},
        {"http500RetriesMethod", &Fields::http500RetriesMethod},
        {"hlsFlags", &Fields::hlsFlags},
        {"connectTimeoutMS", &Fields::connectTimeoutMS},
        {"connectTimeoutSlowMS", &Fields::connectTimeoutSlowMS},
        {"connectRetries", &Fields::connectRetries},
        {"prefetchTimeoutInSeconds", &Fields::prefetchTimeoutInSeconds},
        {"headerDownloaderCacheSize", &Fields::headerDownloaderCacheSize},
        {"contentHeaderCacheEnabled", &Fields::contentHeaderCacheEnabled},
        {"movieNorminalToPeakBandwidthMultiplier", &Fields::movieNorminalToPeakBandwidthMultiplier},
        {"movieIFrameBandwidthMultiplier", &Fields::movieIFrameBandwidthMultiplier},
        {"initialBitrateCapKbps", &Fields::initialBitrateCapKbps},
        {"manifestExpirationInSeconds", &Fields::manifestExpirationInSeconds},
        {"supportAssistiveAudio", &Fields::supportAssistiveAudio},
        {"supportTitleAudioSelection", &Fields::supportTitleAudioSelection},
    };
    return table;
}

std::map<std::string, pf::Ref<ParsableExecutable>> BuiltinConfig::parsableItems() {
    const pf::IRef<DuzurazKeyValueCoding> target(pf::Ref<BuiltinConfig>(this));
    std::map<std::string, pf::Ref<ParsableExecutable>> items;
    for (const TagEntry& entry : kTags) items[entry.tag] = pf::make<ParsableExecutable>(target, entry.key, entry.argumentClass);
    return items;
}

void BuiltinConfig::setLoginWithString(const std::optional<std::string>&) { setLogin(true); }

void BuiltinConfig::setEnv(const std::optional<std::string>& text) {
    setTestEnvironment(text && pf::lowercase(*text) == "test");
}

bool BuiltinConfig::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == "loginWithString") {
        setLoginWithString(textOf(value));
    } else if (key == "env") {
        setEnv(textOf(value));
    } else if (key == "timePeriodForReconfiguration") {
        // The text's leading decimal number; 0 when there is none.
        const std::optional<std::string> text = textOf(value);
        setTimePeriodForReconfiguration(value.isNumber() ? value.doubleValue()
                                        : text            ? std::strtod(text->c_str(), nullptr)
                                                          : 0);
    } else if (key == "cdnRankingMethod" || key == "cdnMeasurementMethod") {
        const double real = value.doubleValue();
        const auto number = std::isfinite(real) ? static_cast<uint32_t>(static_cast<int64_t>(
                                                      std::clamp(real, double(INT64_MIN), double(INT64_MAX / 2))))
                                                : 0u;
        set(key == "cdnRankingMethod" ? &Fields::cdnRankingMethod : &Fields::cdnMeasurementMethod, number);
    } else if (auto text = optionalTexts().find(key); text != optionalTexts().end()) {
        set(text->second, textOf(value));
    } else if (auto defaulted = defaultedTexts().find(key); defaulted != defaultedTexts().end()) {
        set(defaulted->second, textOf(value).value_or(""));
    } else {
        return false;
    }
    return true;
}

pf::Value BuiltinConfig::valueForKey(const std::string& key) const {
    if (key == "loginWithString") return loginWithString();
    if (key == "env") return env();
    if (key == "timePeriodForReconfiguration") return timePeriodForReconfiguration();
    if (key == "cdnRankingMethod") return cdnRankingMethod();
    if (key == "cdnMeasurementMethod") return cdnMeasurementMethod();
    if (auto text = optionalTexts().find(key); text != optionalTexts().end()) {
        const std::optional<std::string> value = get(text->second);
        return value ? pf::Value(*value) : pf::Value();
    }
    if (auto defaulted = defaultedTexts().find(key); defaulted != defaultedTexts().end())
        return get(defaulted->second);
    return pf::Value();
}

void DuzurazConfigClassRegistry::registerClass(const std::string& name, Factory factory) {
    std::lock_guard guard(lock());
    if (factory)
        factories()[name] = std::move(factory);
    else
        factories().erase(name);
}

DuzurazConfigClassRegistry::Factory DuzurazConfigClassRegistry::factoryNamed(const std::string& name) {
    std::lock_guard guard(lock());
    auto found = factories().find(name);
    return found == factories().end() ? Factory() : found->second;
}

std::mutex& DuzurazConfigClassRegistry::lock() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, DuzurazConfigClassRegistry::Factory>& DuzurazConfigClassRegistry::factories() {
    static std::map<std::string, Factory> table;
    return table;
}
