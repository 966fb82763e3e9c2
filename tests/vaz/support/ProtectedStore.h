#pragma once

#include "vaz/vurozu-device/velorn/FileSystem.h"

#include "platform/base/Error.h"
#include "platform/prefs/Keychain.h"

#include <optional>
#include <string>

namespace vaztest {

// The protected store's item in the box keychain of the current root, read and written as the
// box holds it, so that tests see what the device system really kept.
inline std::optional<std::string> readProtectedItem(const std::string& account) {
    pf::KeychainQuery query;
    query.service = duzuraz::device::FileSystem::kProtectedStoreService;
    query.account = account;
    auto item = pf::Keychain::sharedInstance()->findItem(query);
    if (!item) return std::nullopt;
    return std::string(item->secret.begin(), item->secret.end());
}

inline bool writeProtectedItem(const std::string& account, const std::string& content) {
    auto keychain = pf::Keychain::sharedInstance();
    pf::KeychainQuery query;
    query.service = duzuraz::device::FileSystem::kProtectedStoreService;
    query.account = account;
    const pf::Bytes secret(content.begin(), content.end());
    if (keychain->updateItems(query, secret, pf::Value::dictionary())) return true;
    pf::KeychainItem item;
    item.service = *query.service;
    item.account = account;
    item.secret = secret;
    return keychain->addItem(item);
}

}  // namespace vaztest
