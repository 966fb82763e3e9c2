#pragma once

namespace duzuraz::config {
class Configuration;
class DeviceAccounts;
struct AccountDetails;
class SystemData;
class SystemDataListener;
class SystemDataRegistry;
class TransientConfiguration;
struct SecureStoreBudget;
struct SystemDataKey;
struct SystemKeys;
struct UserKeys;
}  // namespace duzuraz::config
