#pragma once

namespace pf {
class PreferenceStore;
class PreferenceDomain;
class Keychain;
struct KeychainItem;
struct KeychainQuery;
}  // namespace pf
