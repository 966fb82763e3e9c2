#pragma once

#include "Duzuraz/DuzurazConfigProtocol.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The facade's service settings as the configuration document gives them: 37 document tags, most
// with a built-in default. Values stay the document's texts; the facade converts them when it
// applies them (Duzuraz::applyBuiltinConfig). Each accessor is one locked read or write.
class BuiltinConfig final : public pf::Object, public DuzurazConfigProtocol {
public:
    BuiltinConfig() = default;

    std::map<std::string, pf::Ref<ParsableExecutable>> parsableItems() override;
    bool setValueForKey(const pf::Value& value, const std::string& key) override;
    pf::Value valueForKey(const std::string& key) const override;

    // "user": any text signs the configuration as for a signed-in user; read back "0" or "1".
    bool login() const { return get(&Fields::login); }
    void setLogin(bool v) { set(&Fields::login, v); }
    void setLoginWithString(const std::optional<std::string>& text);
    std::string loginWithString() const { return login() ? "1" : "0"; }
    // "env": the test environment when the text is "test" in any case; read back "0" or "1".
    bool testEnvironment() const { return get(&Fields::testEnvironment); }
    void setTestEnvironment(bool v) { set(&Fields::testEnvironment, v); }
    void setEnv(const std::optional<std::string>& text);
    std::string env() const { return testEnvironment() ? "1" : "0"; }

    using Text = std::optional<std::string>;
    Text country() const { return get(&Fields::country); }
    Text geolocation() const { return get(&Fields::geolocation); }
    Text geolocation_status() const { return get(&Fields::geolocation_status); }
    Text geolocation_language() const { return get(&Fields::geolocation_language); }
    Text geolocation_country() const { return get(&Fields::geolocation_country); }
    Text geolocation_locale() const { return get(&Fields::geolocation_locale); }
    Text uiBootUrl() const { return get(&Fields::uiBootUrl); }
    Text genericFeedUrl() const { return get(&Fields::genericFeedUrl); }
    Text duzurazApiHost() const { return get(&Fields::duzurazApiHost); }
    Text testZadoDataUrl() const { return get(&Fields::testZadoDataUrl); }
    Text testZadoIdentityUrl() const { return get(&Fields::testZadoIdentityUrl); }
    Text testZadoLoggingUrl() const { return get(&Fields::testZadoLoggingUrl); }
    Text zadoServerUrl() const { return get(&Fields::zadoServerUrl); }

    double timePeriodForReconfiguration() const { return get(&Fields::timePeriodForReconfiguration); }
    void setTimePeriodForReconfiguration(double v) { set(&Fields::timePeriodForReconfiguration, v); }
    uint32_t cdnRankingMethod() const { return get(&Fields::cdnRankingMethod); }
    uint32_t cdnMeasurementMethod() const { return get(&Fields::cdnMeasurementMethod); }

    std::string moviePeakBandwidthMultiplier() const { return get(&Fields::moviePeakBandwidthMultiplier); }
    std::string selectedCdnBandwidthMultiplier() const { return get(&Fields::selectedCdnBandwidthMultiplier); }
    std::string stallNotificationIntrplay() const { return get(&Fields::stallNotificationIntrplay); }
    std::string cdnOpenConnectForcedGroup() const { return get(&Fields::cdnOpenConnectForcedGroup); }
    std::string roundForTargetDuration() const { return get(&Fields::roundForTargetDuration); }
    std::string http500RetriesMethod() const { return get(&Fields::http500RetriesMethod); }
    std::string hlsFlags() const { return get(&Fields::hlsFlags); }
    std::string connectTimeoutMS() const { return get(&Fields::connectTimeoutMS); }
    std::string connectTimeoutSlowMS() const { return get(&Fields::connectTimeoutSlowMS); }
    std::string connectRetries() const { return get(&Fields::connectRetries); }
    std::string prefetchTimeoutInSeconds() const { return get(&Fields::prefetchTimeoutInSeconds); }
    std::string headerDownloaderCacheSize() const { return get(&Fields::headerDownloaderCacheSize); }
    std::string contentHeaderCacheEnabled() const { return get(&Fields::contentHeaderCacheEnabled); }
    std::string movieNorminalToPeakBandwidthMultiplier() const {
        return get(&Fields::movieNorminalToPeakBandwidthMultiplier);
    }
    std::string movieIFrameBandwidthMultiplier() const { return get(&Fields::movieIFrameBandwidthMultiplier); }
    std::string initialBitrateCapKbps() const { return get(&Fields::initialBitrateCapKbps); }
    std::string manifestExpirationInSeconds() const { return get(&Fields::manifestExpirationInSeconds); }
    std::string supportAssistiveAudio() const { return get(&Fields::supportAssistiveAudio); }
    std::string supportTitleAudioSelection() const { return get(&Fields::supportTitleAudioSelection); }

private:
    ~BuiltinConfig() override = default;

    struct Fields {
        bool login = false, testEnvironment = false;
        std::optional<std::string> country, geolocation, geolocation_status, geolocation_language,
            geolocation_country, geolocation_locale, uiBootUrl, genericFeedUrl, duzurazApiHost, testZadoDataUrl,
            testZadoIdentityUrl, testZadoLoggingUrl, zadoServerUrl;
        double timePeriodForReconfiguration = 3600.0;
        uint32_t cdnRankingMethod = 0, cdnMeasurementMethod = 0;
        std::string moviePeakBandwidthMultiplier = "1.0", selectedCdnBandwidthMultiplier = "1.0",
                    stallNotificationIntrplay = "false", cdnOpenConnectForcedGroup, roundForTargetDuration = "true",
                    http500RetriesMethod = "false", hlsFlags, connectTimeoutMS = "6000",
                    connectTimeoutSlowMS = "16000", connectRetries = "3", prefetchTimeoutInSeconds = "60",
                    headerDownloaderCacheSize = "5", contentHeaderCacheEnabled = "true",
                    movieNorminalToPeakBandwidthMultiplier = "1.5", movieIFrameBandwidthMultiplier = "0.3",
                    initialBitrateCapKbps = "1750", manifestExpirationInSeconds = "7200",
                    supportAssistiveAudio = "true", supportTitleAudioSelection = "true";
    };

    // Texts with no default, and texts with one, by key.
    using OptionalTexts = std::map<std::string, std::optional<std::string> Fields::*, std::less<>>;
    using DefaultedTexts = std::map<std::string, std::string Fields::*, std::less<>>;
    static const OptionalTexts& optionalTexts();
    static const DefaultedTexts& defaultedTexts();

    template <typename T>
    T get(T Fields::*field) const {
        std::lock_guard guard(_lock);
        return _fields.*field;
    }
    template <typename T, typename V>
    void set(T Fields::*field, V&& value) {
        std::lock_guard guard(_lock);
        _fields.*field = std::forward<V>(value);
    }

    mutable std::mutex _lock;
    Fields _fields;
};
