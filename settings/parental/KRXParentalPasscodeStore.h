#pragma once

#include <optional>
#include <string>

// The parental-controls passcode, kept in the keychain (service "com.zelto.dorvane", account
// "ParentalControlAccessPin"). A passcode that an earlier release left in the main domain, under
// "ParentalControlsPasscode" or "ParentalControlAccessPin", moves there on the first read.
class KRXParentalPasscodeStore {
public:
    static constexpr const char* kService = "com.zelto.dorvane";
    static constexpr const char* kAccount = "ParentalControlAccessPin";
    static constexpr const char* kLegacyPasscodeKey = "ParentalControlsPasscode";
    static constexpr const char* kLegacyAccessPinKey = "ParentalControlAccessPin";

    static std::optional<std::string> passcode();
    // nullopt or "" removes it.
    [[nodiscard]] static bool setPasscode(const std::optional<std::string>& passcode);
};
