/*
 * Lets headers name the preference and credential types without their definitions.
 */
#pragma once

namespace pf {
class PreferenceStore;
class PreferenceDomain;
class Keychain;
struct KeychainItem;
struct KeychainQuery;
class URLCredentialStorage;
struct URLCredential;
struct URLProtectionSpace;
}  // namespace pf
