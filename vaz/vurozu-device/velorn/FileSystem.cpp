#include "vaz/vurozu-device/velorn/FileSystem.h"

#include "platform/foundation/FileSystem.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace duzuraz::device {

namespace {

int32_t frameLimit(const char* variable, int32_t fallback) {
    const char* value = std::getenv(variable);
    if (!value) return fallback;
    return static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

}  // namespace

FileSystem::FileSystem(const std::string& esn, const std::string& systemDataPath) : mEsn(esn) {
    const char* dataDir = std::getenv("NF_DATA_DIR");
    // Paths that would climb out of the box root come back empty, and nothing is written then.
    mDataDirectory = pf::boxPath(dataDir && *dataDir ? dataDir : "data");
    mSystemDataPath = pf::boxPath(systemDataPath);
    if (!mSystemDataPath.empty()) {
        const std::string parent = std::filesystem::path(mSystemDataPath).parent_path().string();
        mProtectedDataPath = parent + "/protectedData";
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
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

bool FileSystem::writeMapFile(const std::string& path, const Map& entries) {
    if (path.empty()) return false;
    std::string content;
    for (const auto& [key, value] : entries) {
        content += escape(key);
        content += '\n';
        content += escape(value);
        content += '\n';
    }
    // The file holds tickets and keys of the device: owner only.
    return pf::writeFileAtomically(path, content, nullptr, 0600);
}

ISystem::Map FileSystem::readMapFile(const std::string& path) {
    Map entries;
    std::ifstream file(path, std::ios::binary);
    if (!file) return entries;
    std::string key, value;
    while (std::getline(file, key) && std::getline(file, value)) entries[unescape(key)] = unescape(value);
    return entries;
}

void FileSystem::store(const Map& entries) {
    (void)writeMapFile(mSystemDataPath, entries);  // a failed store leaves the old file; unreported
}

void FileSystem::storeEncrypted(const Map& entries) { (void)writeMapFile(mProtectedDataPath, entries); }

ISystem::Map FileSystem::load() { return readMapFile(mSystemDataPath); }

ISystem::Map FileSystem::loadEncrypted() { return readMapFile(mProtectedDataPath); }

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
    const int fd = ::open(mRegisteredPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)::fchmod(fd, 0644);  // against the umask; the flag's content is empty either way
    ::close(fd);
}

std::string FileSystem::getEsn() { return mEsn; }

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
    return "en";
}

ISystem::Capability FileSystem::getCapability() {
    Capability capability;
    if (auto host = DuzurazHost::sharedInstance()) {
        if (auto profiles = host->contentProfiles()) {
            for (const auto& [type, codes] : *profiles) {
                std::vector<int32_t>* target = nullptr;
                if (type == kContentProfileTypeVideo) target = &capability.videoProfiles;
                if (type == kContentProfileTypeAudio) target = &capability.audioProfiles;
                if (!target) continue;
                for (int64_t code : codes) target->push_back(static_cast<int32_t>(code));
            }
        }
    }
    capability.subtitleProfiles = {49156};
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

time_t FileSystem::getDrmTime() { return static_cast<time_t>(DURAdiroz::Time::now().ms() / 1000); }

uint32_t FileSystem::getAuthenticationType() { return mAuthenticationType; }

int32_t FileSystem::getParentalControlOverrideType() { return 0; }

bool FileSystem::getVideoOutputResolution(uint32_t& width, uint32_t& height) {
    width = 0;
    height = 0;
    return false;
}

void FileSystem::notifyApplicationState(ApplicationState) {}

NFErrors FileSystem::getParentalControlRating(uint32_t&) { return NFErr_NotImplemented; }

NFErrors FileSystem::showParentalControlAuthDialog(uint32_t) { return NFErr_NotImplemented; }

NFErrors FileSystem::checkParentalControlPIN(const std::string&) { return NFErr_NotImplemented; }

}  // namespace duzuraz::device
