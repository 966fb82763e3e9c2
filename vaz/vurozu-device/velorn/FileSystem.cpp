/*
 * Answers the library's questions about the device and keeps its two persistent maps. Both maps
 * share one line-based text form: the plain one goes to a file, the protected one to a keychain
 * item. Loading the protected map also moves an older plain file into the keychain. Language,
 * version and profile answers are fetched from the installed host at each call, with defaults when
 * there is none. The paths are settled in the constructor, and an empty path turns the matching
 * store off.
 */
#include "vaz/vurozu-device/velorn/FileSystem.h"

#include "vaz/vurozu-device/velorn/DeviceCredentials.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/Keychain.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace duzuraz::device {

namespace {

// Only an unset variable gives the fallback. Text without a leading number gives 0, and "1920px"
// gives 1920.
int32_t frameLimit(const char* variable, int32_t fallback) {
    const char* value = std::getenv(variable);
    if (!value) return fallback;
    return static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

// The line form of the protected map is a secret in itself; its copies are wiped once used.
struct WipedText {
    std::string text;
    explicit WipedText(std::string value) : text(std::move(value)) {}
    ~WipedText() {
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
    // Copying is ruled out so that each holder wipes the one buffer it owns.
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
};

struct WipedBytes {
    pf::Bytes bytes;
    explicit WipedBytes(const std::string& text) : bytes(text.begin(), text.end()) {}
    ~WipedBytes() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
};

// The account is the protected path, so stores with different system data paths get separate
// keychain items.
pf::KeychainQuery protectedStoreQuery(const std::string& account) {
    pf::KeychainQuery query;
    query.service = FileSystem::kProtectedStoreService;
    query.account = account;
    return query;
}

// Keychain errors never carry a secret, so their description may be logged.
std::string describe(const pf::Ref<pf::Error>& error) {
    return error ? error->localizedDescription() : std::string("unknown error");
}

}  // namespace

FileSystem::FileSystem(const std::string& esn, const std::string& systemDataPath) : mEsn(esn) {
    // This device carries no credentials of its own (see DeviceCredentials).
    DeviceCredentials::clear();
    const char* dataDir = std::getenv("NF_DATA_DIR");
    // Paths that would climb out of the box root come back empty, and nothing is written then.
    mDataDirectory = pf::boxPath(dataDir && *dataDir ? dataDir : "data");
    mSystemDataPath = pf::boxPath(systemDataPath);
    // With an empty path the keychain pointer stays null. The protected load and store therefore
    // test the protected path before they touch the keychain.
    if (!mSystemDataPath.empty()) {
        const std::string parent = std::filesystem::path(mSystemDataPath).parent_path().string();
        // "x/systemData" gives "x/protectedData". That string serves twice: as the account name of
        // the keychain item and as the place where an old plain file is looked for.
        mProtectedDataPath = parent + "/protectedData";
        mKeychain = pf::Keychain::sharedInstance();
        // A folder that cannot be made shows up as a failed store.
        (void)pf::createDirectory(parent, true, nullptr);
        // What writers killed in the middle of a store left behind.
        pf::removeStaleTemporaryFiles(parent);
    }
}

FileSystem::~FileSystem() = default;

void FileSystem::init(std::shared_ptr<EventDispatcher> dispatcher) { mDispatcher = std::move(dispatcher); }

void FileSystem::shutdown() { mDispatcher.reset(); }

bool FileSystem::isSubtitleSupported(const std::string&, const std::string&, const std::string&) { return true; }

bool FileSystem::isScreensaverOn() { return false; }

// Makes any text fit on one line, since the map format uses the newline as its separator. The
// backslash is doubled as well; otherwise a backslash followed by the letter n in the original
// would come back as a newline.
std::string FileSystem::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string FileSystem::unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // Unknown pairs keep both characters, so text that was never escaped loses nothing here.
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Each entry takes two lines, key then value, both escaped. A key "a" with an empty value becomes
// "a", a newline and another newline, so the empty line is significant and must not be skipped by
// a reader.
std::string FileSystem::serializeMap(const Map& entries) {
    std::string content;
    for (const auto& [key, value] : entries) {
        content += escape(key);
        content += '\n';
        content += escape(value);
        content += '\n';
    }
    return content;
}

// Reads lines in turn as key and value, with `key` being set meaning that a value is due. A last
// line without a newline still counts, a key with no line after it is dropped, and a repeated key
// keeps its last value.
ISystem::Map FileSystem::parseMap(std::string_view content) {
    Map entries;
    std::optional<std::string> key;
    size_t position = 0;
    while (position < content.size()) {
        const size_t end = content.find('\n', position);
        const std::string_view line =
            content.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        // Stepping past the newline, or to the end when there is none, guarantees that the loop
        // advances even on empty lines.
        position = end == std::string_view::npos ? content.size() : end + 1;
        if (!key) {
            key = unescape(std::string(line));
        } else {
            entries[*key] = unescape(std::string(line));
            key.reset();
        }
    }
    return entries;
}

// The atomic write means a reader finds either the old map or the new one, never a half-written
// file.
bool FileSystem::writeMapFile(const std::string& path, const Map& entries) {
    if (path.empty()) return false;
    // The file holds tickets of the device: owner only.
    return pf::writeFileAtomically(path, serializeMap(entries), nullptr, 0600);
}

// A file that cannot be opened gives an empty map, so the caller cannot tell a first start from a
// read failure.
ISystem::Map FileSystem::readMapFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseMap(content);
}

void FileSystem::store(const Map& entries) {
    (void)writeMapFile(mSystemDataPath, entries);  // a failed store leaves the old file; unreported
}

// Tries to update the item first and adds one only when the keychain says there is none. Any other
// update failure is returned as it is, because adding would not cure it. Needs a non-empty
// protected path, as the keychain is set only then.
bool FileSystem::writeProtectedItem(const std::string& secret, pf::Ref<pf::Error>* error) {
    const WipedBytes bytes(secret);
    pf::Ref<pf::Error> updateError;
    if (mKeychain->updateItems(protectedStoreQuery(mProtectedDataPath), bytes.bytes, pf::Value::dictionary(),
                               &updateError))
        return true;
    if (!updateError || updateError->domain() != pf::PFKeychainErrorDomain ||
        updateError->code() != pf::kPFKeychainItemNotFoundError) {
        if (error) *error = updateError;
        return false;
    }
    pf::KeychainItem item;
    item.service = kProtectedStoreService;
    item.account = mProtectedDataPath;
    item.secret = bytes.bytes;
    const bool added = mKeychain->addItem(item, error);
    // The item holds its own copy of the secret, which the wiping holder above does not reach.
    OPENSSL_cleanse(item.secret.data(), item.secret.size());
    return added;
}

void FileSystem::storeEncrypted(const Map& entries) {
    if (mProtectedDataPath.empty()) return;
    const WipedText content(serializeMap(entries));
    pf::Ref<pf::Error> error;
    if (!writeProtectedItem(content.text, &error)) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "Protected store could not be written: %s",
                              describe(error).c_str());
        // Returning here keeps an old plain file in place, as it may still be the only copy of the
        // protected map.
        return;
    }
    // The stored map replaces whatever an earlier build left in the clear.
    removePlainProtectedFile();
}

ISystem::Map FileSystem::load() { return readMapFile(mSystemDataPath); }

// No value means the file is absent or unreadable; an existing but empty file gives an empty map.
// The migration relies on the difference: an empty map is still moved into the keychain and its
// file deleted.
std::optional<ISystem::Map> FileSystem::readPlainProtectedFile() {
    if (!pf::fileExists(mProtectedDataPath)) return std::nullopt;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> bytes = pf::readFile(mProtectedDataPath, &error);
    if (!bytes) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "Old plain protected file could not be read: %s",
                              describe(error).c_str());
        return std::nullopt;
    }
    const WipedText content(std::string(bytes->begin(), bytes->end()));
    // The text now has its own copy, so the raw buffer is wiped before parsing.
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return parseMap(content.text);
}

void FileSystem::removePlainProtectedFile() {
    if (!pf::fileExists(mProtectedDataPath)) return;
    pf::Ref<pf::Error> error;
    if (!pf::removeItem(mProtectedDataPath, &error))
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "Old plain protected file could not be deleted: %s",
                              describe(error).c_str());
}

// Three outcomes are kept apart. An item found is the truth. An item reported as missing starts
// the migration of an old plain file. Any other keychain error falls back to reading that file
// without migrating or deleting it, so a passing failure loses no data.
ISystem::Map FileSystem::loadEncrypted() {
    if (mProtectedDataPath.empty()) return {};
    pf::Ref<pf::Error> error;
    std::optional<pf::KeychainItem> item = mKeychain->findItem(protectedStoreQuery(mProtectedDataPath), &error);
    if (item) {
        // An item exists only once a store or a migration succeeded: a plain file beside it is
        // older than the item and is only removed.
        removePlainProtectedFile();
        const WipedText content(std::string(item->secret.begin(), item->secret.end()));
        OPENSSL_cleanse(item->secret.data(), item->secret.size());
        return parseMap(content.text);
    }
    // Only this exact domain and code prove that no item exists; a failure without an error object
    // counts as a keychain that cannot be used.
    const bool none =
        error && error->domain() == pf::PFKeychainErrorDomain && error->code() == pf::kPFKeychainItemNotFoundError;
    if (!none) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE, "Protected store could not be read: %s",
                              describe(error).c_str());
        // While the keychain cannot be used, an old plain file is the only copy: read and kept.
        return readPlainProtectedFile().value_or(Map());
    }
    std::optional<Map> old = readPlainProtectedFile();
    // Neither an item nor a readable file: the result is empty, and no item is created for it.
    if (!old) return {};
    // An earlier build's plain file moves into the keychain once; it is deleted only when the
    // item holds its map.
    const WipedText content(serializeMap(*old));
    if (!writeProtectedItem(content.text, &error)) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE,
                              "Protected store could not take over the old plain file: %s", describe(error).c_str());
        // The caller still gets the map, and the file stays, so the next load tries the move
        // again.
        return *old;
    }
    removePlainProtectedFile();
    return *old;
}

// The flag is the existence of the file, not its content. Its path is built on first use and then
// kept; without a data directory the call does nothing.
void FileSystem::setRegistered(bool registered) {
    if (mRegisteredPath.empty()) {
        if (mDataDirectory.empty()) return;
        mRegisteredPath = mDataDirectory + "/var/vaz/activated";
    }
    if (!registered) {
        (void)::unlink(mRegisteredPath.c_str());  // a missing flag is already cleared
        return;
    }
    (void)pf::createDirectory(std::filesystem::path(mRegisteredPath).parent_path().string(), true, nullptr);  // failure shows at open
    // Setting a flag that is already set just opens and truncates the existing file, so repeated
    // calls are harmless.
    const int fd = ::open(mRegisteredPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)::fchmod(fd, 0644);  // against the umask; the flag's content is empty either way
    ::close(fd);
}

std::string FileSystem::getEsn() { return mEsn; }

// On false the caller's string is left untouched.
bool FileSystem::getDeviceModel(std::string& model) {
    if (!mHasModel) return false;
    model = mDeviceModel;
    return true;
}

std::string FileSystem::getLanguage() {
    auto host = DuzurazHost::sharedInstance();
    if (host) {
        if (auto language = host->deviceLanguage()) return *language;
    }
    // Reached without a host, and also when the host names no language.
    return "en";
}

// Starts from the defaults of the capability structure and adds to them what the host and the
// environment supply. Without a host, no profile codes are added for video or audio.
ISystem::Capability FileSystem::getCapability() {
    Capability capability;
    if (auto host = DuzurazHost::sharedInstance()) {
        if (auto profiles = host->contentProfiles()) {
            for (const auto& [type, codes] : *profiles) {
                std::vector<int32_t>* target = nullptr;
                if (type == kContentProfileTypeVideo) target = &capability.videoProfiles;
                if (type == kContentProfileTypeAudio) target = &capability.audioProfiles;
                // Profile types other than video and audio are skipped, not treated as an error.
                if (!target) continue;
                for (int64_t code : codes) target->push_back(static_cast<int32_t>(code));
            }
        }
    }
    capability.subtitleProfiles = {49156};
    // Each limit's present value is passed as its own fallback, so an unset variable leaves it
    // unchanged.
    capability.minimumSrcVideoFrameWidth = frameLimit("NF_DEV_MINIMUMSRCVIDEOFRAMEWIDTH", capability.minimumSrcVideoFrameWidth);
    capability.maximumSrcVideoFrameWidth = frameLimit("NF_DEV_MAXIMUMSRCVIDEOFRAMEWIDTH", capability.maximumSrcVideoFrameWidth);
    capability.minimumSrcVideoFrameHeight = frameLimit("NF_DEV_MINIMUMSRCVIDEOFRAMEHEIGHT", capability.minimumSrcVideoFrameHeight);
    capability.maximumSrcVideoFrameHeight = frameLimit("NF_DEV_MAXIMUMSRCVIDEOFRAMEHEIGHT", capability.maximumSrcVideoFrameHeight);
    return capability;
}

uint32_t FileSystem::getCertificationVersion() {
    auto host = DuzurazHost::sharedInstance();
    return host ? host->certificationVersion() : 0;
}

std::string FileSystem::getSoftwareVersion() {
    auto host = DuzurazHost::sharedInstance();
    if (host) {
        if (auto version = host->softwareVersion()) return *version;
    }
    return "";
}

// Whole seconds, rounded down for times after the epoch: 1999 ms gives 1.
time_t FileSystem::getDrmTime() { return static_cast<time_t>(DURAdiroz::Time::now().ms() / 1000); }

uint32_t FileSystem::getAuthenticationType() { return mAuthenticationType; }

int32_t FileSystem::getParentalControlOverrideType() { return 0; }

// Both outputs are set to zero even though the result is false, so a caller that ignores the
// result reads no uninitialized size.
bool FileSystem::getVideoOutputResolution(uint32_t& width, uint32_t& height) {
    width = 0;
    height = 0;
    return false;
}

void FileSystem::notifyApplicationState(ApplicationState) {}

DZErrors FileSystem::getParentalControlRating(uint32_t&) { return DZErr_NotImplemented; }

DZErrors FileSystem::showParentalControlAuthDialog(uint32_t) { return DZErr_NotImplemented; }

// The parental manager above counts the failures and holds off after too many; the PIN itself
// goes no further than the host.
DZErrors FileSystem::checkParentalControlPIN(const std::string& pin) {
    // The local shared reference keeps the host alive during the check, even if another is
    // installed meanwhile.
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    return host ? host->checkParentalControlPIN(pin) : DZErr_NotImplemented;
}

}  // namespace duzuraz::device
