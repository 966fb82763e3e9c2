#pragma once

// The identity cookies' names: production and test environment.
inline constexpr const char* kDuzurazIdTestKey = "DuzurazIdTest";
inline constexpr const char* kSecureDuzurazIdTestKey = "SecureDuzurazIdTest";
// (kDuzurazIdKey and kSecureDuzurazIdKey, the production names, are also the activation tokens'
// keys: DuzurazRegistration.h.)

// The current device account's storage items that go with the identity.
inline constexpr const char* kDuzurazUserIdKey = "DuzurazUserId";
inline constexpr const char* kDuzurazIdKeyKey = "DuzurazIdKey";
inline constexpr const char* kSecureDuzurazIdKeyKey = "SecureDuzurazIdKey";
inline constexpr const char* kUIBootUrlKey = "uiBootUrl";
inline constexpr const char* kGenericFeedUrlKey = "genericFeedUrl";
// kDuzurazUserPreferredLanguages ("PreferredLanguages") is in Duzuraz.h.
