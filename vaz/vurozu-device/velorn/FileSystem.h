#pragma once

#include "vaz/vurozu-device/velorn/ISystem.h"

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/prefs/Forward.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace duzuraz::device {

// The device system of this platform. The system data file is a plain line file (key line, value
// line) written atomically with owner-only permissions. The protected map holds the client's
// secrets, so it never goes to a plain file: it is one item of the box's keychain, in the same
// line form.
class FileSystem : public ISystem {
public:
    // The keychain service of the protected store; the item's account is protectedDataPath().
    static constexpr const char* kProtectedStoreService = "duzuraz.protectedStore";

    // `systemDataPath` is resolved under the box root; the protected store is named after the
    // folder that holds it, so that two system-data locations never share one.
    FileSystem(const std::string& esn, const std::string& systemDataPath);
    ~FileSystem() override;

    void init(std::shared_ptr<EventDispatcher> dispatcher) override;
    void shutdown() override;
    bool isSubtitleSupported(const std::string& a, const std::string& b, const std::string& c) override;
    bool isScreensaverOn() override;
    void store(const Map& entries) override;
    void storeEncrypted(const Map& entries) override;
    Map load() override;
    Map loadEncrypted() override;
    void setRegistered(bool registered) override;
    std::string getEsn() override;
    bool getDeviceModel(std::string& model) override;
    std::string getLanguage() override;
    Capability getCapability() override;
    uint32_t getCertificationVersion() override;
    std::string getSoftwareVersion() override;
    time_t getDrmTime() override;
    uint32_t getAuthenticationType() override;
    int32_t getParentalControlOverrideType() override;
    bool getVideoOutputResolution(uint32_t& width, uint32_t& height) override;
    void notifyApplicationState(ApplicationState state) override;
    DZErrors getParentalControlRating(uint32_t& rating) override;
    DZErrors showParentalControlAuthDialog(uint32_t rating) override;
    DZErrors checkParentalControlPIN(const std::string& pin) override;

    const std::string& systemDataPath() const { return mSystemDataPath; }
    // The protected store's name. Earlier builds kept a plain file there; it is moved into the
    // keychain and deleted the first time the protected map is loaded.
    const std::string& protectedDataPath() const { return mProtectedDataPath; }
    const std::string& dataDirectory() const { return mDataDirectory; }

    // For tests of other kinds of device: this box has no model text and authentication type 7.
    void setDeviceModelForTesting(bool hasModel, const std::string& model) {
        mHasModel = hasModel;
        mDeviceModel = model;
    }
    void setAuthenticationTypeForTesting(uint32_t type) { mAuthenticationType = type; }

    // The line format: backslash, line feed and carriage return are escaped so that no key or
    // value can run into the next pair.
    static std::string escape(const std::string& text);
    static std::string unescape(const std::string& text);
    // The line form of a map, and back: a last key without its value line is dropped.
    static std::string serializeMap(const Map& entries);
    static Map parseMap(std::string_view content);
    // Writes `entries` to `path` through a temporary file that is synced and renamed into place;
    // on failure the old file stays.
    [[nodiscard]] static bool writeMapFile(const std::string& path, const Map& entries);
    static Map readMapFile(const std::string& path);

private:
    // The map of an earlier build's plain protected file, when there is one that can be read.
    std::optional<Map> readPlainProtectedFile();
    void removePlainProtectedFile();
    bool writeProtectedItem(const std::string& secret, pf::Ref<pf::Error>* error);

    std::string mEsn;
    bool mHasModel = false;
    std::string mDeviceModel;
    std::shared_ptr<EventDispatcher> mDispatcher;
    uint32_t mAuthenticationType = 7;
    std::string mDataDirectory;
    std::string mSystemDataPath;
    std::string mProtectedDataPath;
    pf::Ref<pf::Keychain> mKeychain;
    std::string mRegisteredPath;
};

}  // namespace duzuraz::device
