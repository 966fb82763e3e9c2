#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The facade's handle on the bridge's device object: its properties as the bridge last reported
// them (read from the mirror at each call), the user-interface version and languages sent to it,
// change events under "device" for the screen saver, capabilities, video output, language and
// parental controls, and a description of the SDK build.
class DuzurazDevice final : public DuzurazVazObject {
public:
    // How a parental-control block is overridden.
    static constexpr uint32_t PC_NONE = 0;
    static constexpr uint32_t PC_PIN = 1;
    static constexpr uint32_t PC_NATIVE = 2;

    static pf::Ref<DuzurazDevice> sharedInstance();

    std::optional<std::string> softwareVersion();
    uint32_t certificationVersion();
    std::optional<std::string> ESNPrefix();
    std::optional<std::string> ESN();
    std::optional<std::string> language();
    std::optional<std::string> parentalControlRating();
    uint32_t parentalControlOverrideType();
    pf::Value capability();
    pf::Value videoOutput();
    bool isScreenSaverOn();
    pf::Value UILanguages();

    void setUIVersion(const std::string& version);
    // Each tag encoded, then joined with ",".
    void setUILanguages(const std::vector<std::string>& languages);

    bool updatePropertyValue(const std::string& property, const pf::Value& value) override;
    void addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;
    void removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;

    pf::Value SDKVersion();
    // The libcurl options text: the names of the reported features in their fixed order, "ares"
    // right after them when there is an asynchronous resolver, then a blank and each protocol.
    static std::string curlOptions(int64_t features, bool hasAres, const std::vector<std::string>& protocols);

private:
    pf::Value entry(const char* name);
    std::optional<std::string> textEntry(const char* name);
};
