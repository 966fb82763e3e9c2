// The report files of finished playbacks: a ring of twenty in the caches' "PlaybackLogs".

#include "media/reporting/KRXPlaybackProgressMonitor.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLogComponent = "KRXPlaybackProgressMonitor";
constexpr unsigned long kRingSize = 20;
// These are two bytes long, and writeReport relies on that when it tests whether a body holds more
// than its opening separator.
constexpr const char* kSeparator = "\n\n";

// The counter lives in memory only, so each run of the process starts again at 0 and its first
// report reuses the name 0000.
unsigned long& nextFileNumber() {
    static unsigned long number = 0;
    return number;
}

// Replacements for the file-based loading and resetting. An empty function leaves the file-based
// behaviour in force for that operation.
struct LogSlots {
    std::function<pf::Value()> load;
    std::function<void()> reset;
};

// Allocated once and deliberately not destroyed, so the slots can still be used while other
// statics are being torn down at exit.
LogSlots& logSlots() {
    static auto* slots = new LogSlots;
    return *slots;
}

// Follows the caches folder of the box root in place, so tests with their own root get their own.
std::string logDirectory() { return cachePath() + "/PlaybackLogs"; }

// The path comes back even when the folder could not be made. Callers therefore always get a name,
// and the failure shows up later as an empty listing or a file that will not open.
std::string initializeLogCache() {
    std::string directory = logDirectory();
    bool made = pf::createDirectory(directory.substr(0, directory.rfind('/')), true) &&
                pf::createPrivateDirectory(directory);
    if (!made) _KRXLog(3, kLogComponent, "Failed to created log cache at %@", directory);
    return directory;
}

// Walks the tree depth first and adds folders as well as files. If "a" is a folder holding "b",
// the list gains directory/a and then directory/a/b, so callers must sort out the folders
// themselves. A folder that cannot be listed adds nothing.
void listInto(const std::string& directory, const std::string& relative, std::vector<std::string>& paths) {
    std::string folder = relative.empty() ? directory : directory + "/" + relative;
    std::optional<std::vector<std::string>> names = pf::contentsOfDirectory(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        std::string entry = relative.empty() ? name : relative + "/" + name;
        paths.push_back(directory + "/" + entry);
        bool isDirectory = false;
        if (pf::fileExists(directory + "/" + entry, &isDirectory) && isDirectory) listInto(directory, entry, paths);
    }
}

// One write may take only part of the data, so the loop goes on from the bytes already accepted.
// An interrupted call is retried, and a result of zero counts as failure so that the loop cannot
// spin without progress.
bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool isUTF8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        // The lead byte tells how many continuation bytes must follow. The value 4 marks a byte
        // that cannot start a character, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // The last continuation byte has to lie inside the text. With three bytes in all, a
        // three-byte character at 0 passes (0 + 2 < 3), while one at 1 is cut short (1 + 2 >= 3).
        // For plain ASCII the added 1 keeps the test from failing on the final byte.
        if (extra == 4 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

// Text read leniently: UTF-8 as it is, anything else as Latin-1.
std::string textOf(const pf::Bytes& bytes) {
    std::string raw(bytes.begin(), bytes.end());
    if (isUTF8(raw)) return raw;
    std::string latin;
    for (unsigned char c : raw) {
        if (c < 0x80) {
            latin += char(c);
        } else {
            // A Latin-1 byte of 0x80 or above becomes two UTF-8 bytes: 0xE9 gives 0xC3 and then
            // 0xA9.
            latin += char(0xC0 | (c >> 6));
            latin += char(0x80 | (c & 0x3F));
        }
    }
    return latin;
}

}  // namespace

// Calling this uses up a number, even if writeReport then finds nothing worth writing.
std::optional<std::string> KRXPlaybackProgressMonitor::nextLogPath() {
    std::string directory = initializeLogCache();
    std::string path = directory + "/" + pf::format("%04lu", nextFileNumber());
    nextFileNumber() += 1;
    // After 0019 the next name is 0000 again, and the older report there is truncated when the new
    // one is written.
    if (nextFileNumber() >= kRingSize) nextFileNumber() = 0;
    return path;
}

// Creates the folder if need be, so listing has a side effect on disk.
std::vector<std::string> KRXPlaybackProgressMonitor::availableLogs() {
    std::string directory = initializeLogCache();
    std::vector<std::string> paths;
    listInto(directory, "", paths);
    return paths;
}

// Both slots are replaced together. The reset slot serves removeLogs as well as resetLogs.
void KRXPlaybackProgressMonitor::setLogSlots(std::function<pf::Value()> load, std::function<void()> reset) {
    logSlots() = {std::move(load), std::move(reset)};
}

// Gives null when the folder holds no entries, but an empty array when there are entries and none
// could be read.
pf::Value KRXPlaybackProgressMonitor::loadLogsToBeUploaded() {
    if (logSlots().load) return logSlots().load();
    std::vector<std::string> paths = availableLogs();
    if (paths.empty()) return {};
    pf::Value logs = pf::Value::array();
    for (const std::string& path : paths) {
        // A file that parses as a dictionary is passed on with its keys kept and the type added;
        // other files are wrapped whole as text under "raw-logs".
        pf::Value dictionary = pf::propertyListWithContentsOfFile(path);
        if (dictionary.isDictionary()) {
            dictionary.setObjectForKey("playbackLog", "logType");
            logs.append(std::move(dictionary));
            continue;
        }
        bool isDirectory = false;
        if (!pf::fileExists(path, &isDirectory) || isDirectory) continue;
        std::optional<pf::Bytes> bytes = pf::readFile(path);
        if (!bytes) continue;
        logs.append(pf::Value::dictionary({{"raw-logs", textOf(*bytes)}, {"logType", "playbackLog"}}));
    }
    return logs;
}

void KRXPlaybackProgressMonitor::resetLogs() {
    if (logSlots().reset) {
        logSlots().reset();
        return;
    }
    // Uses the bare path rather than initializeLogCache, so a reset does not create a folder just
    // to empty it.
    std::string directory = logDirectory();
    if (std::optional<std::vector<std::string>> names = pf::contentsOfDirectory(directory))
        for (const std::string& name : *names) (void)pf::removeItem(directory + "/" + name);
    nextFileNumber() = 0;
}

// With a reset slot installed the list of paths is ignored and everything is reset.
void KRXPlaybackProgressMonitor::removeLogs(const std::vector<std::string>& paths) {
    if (logSlots().reset) {
        logSlots().reset();
        return;
    }
    auto isFile = [](const std::string& path) {
        bool isDirectory = false;
        return pf::fileExists(path, &isDirectory) && !isDirectory;
    };
    for (const std::string& path : paths)
        if (isFile(path)) (void)pf::removeItem(path);
    const std::vector<std::string> left = availableLogs();
    // Numbering restarts only when no regular file is left, subfolders aside. Otherwise it carries
    // on, so the remaining reports are not overwritten sooner than the ring would do it.
    if (std::none_of(left.begin(), left.end(), isFile)) nextFileNumber() = 0;
}

void KRXPlaybackProgressMonitor::submitReportAndDisconnect(bool save) {
    if (!_connected) return;
    // Disconnecting may drop the last other reference to this monitor, so one is held until the
    // method returns.
    pf::Ref<KRXPlaybackProgressMonitor> keep(this);
    if (save) {
        std::optional<std::string> path = nextLogPath();
        if (path)
            writeReport(*path);
        else
            _KRXLog(3, kLogComponent, "Failed to determine logging path.");
    }
    disconnectProgressMonitor();
}

// Lays the file out as the asset's URL or description, the access log, the error log and an XML
// property list, with blank lines between the parts.
void KRXPlaybackProgressMonitor::writeReport(const std::string& path) {
    stopWiFiEvents();
    pf::Ref<PFPlayerItem> item = playerItem();
    std::string header;
    if (item) {
        auto* urlAsset = dynamic_cast<PFURLAsset*>(item->asset().get());
        header = urlAsset ? reportURLString(urlAsset->URL().absoluteString()) : (item->asset() ? item->asset()->description() : "");
    }
    std::string body = kSeparator;
    int status = itemStatus();
    if (status == PFPlayerItemStatusReadyToPlay || status == PFPlayerItemStatusFailed) {
        _KRXLog(3, kLogComponent, "Recording metrics via accessLog.");
        if (pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog()) {
            pf::Bytes data = log->extendedLogData();
            body.append(data.begin(), data.end());
            body += kSeparator;
        }
        if (pf::Ref<PFPlayerItemErrorLog> log = itemErrorLog()) {
            pf::Bytes data = log->extendedLogData();
            body.append(data.begin(), data.end());
            body += kSeparator;
        }
        _KRXLog(3, kLogComponent, "Recorded event stream to %@", path);
    } else {
        _KRXLog(3, kLogComponent, "Player item in an unknown state or not viable. Not recording data.");
    }

    size_t wifiEvents = wifiEventCount();
    size_t samples = _progressEvents.count();
    // A single sample is not worth a property list by itself, but any Wi-Fi event is.
    if (samples > 1 || wifiEvents > 0) {
        if (samples > 1 && _playbackStallCount != 0) _progressDescription.setObjectForKey(int64_t(_playbackStallCount), "stall-count");
        pf::Value description = _progressDescription.isNull() ? pf::Value::dictionary() : _progressDescription;
        description.setObjectForKey(_progressEvents.isNull() ? pf::Value::array() : _progressEvents, "download-measurements");
        std::optional<pf::Bytes> plist;
        pf::Ref<pf::Error> error;
        // On the Wi-Fi queue: the link events do not change while they are written.
        _wifiQueue->sync([&] {
            if (_wifiEvents.isArray()) description.setObjectForKey(_wifiEvents, "wifi-events");
            plist = pf::dataWithPropertyList(description, pf::PropertyListFormat::XML, &error);
        });
        if (plist)
            body.append(plist->begin(), plist->end());
        else
            _KRXLog(3, kLogComponent, "Failed to write event stream to data: %@", error ? error->description() : std::string());
    }
    // Only the opening separator is there, so nothing was recorded. No file is made, and the final
    // beacons below are skipped too.
    if (body.size() <= 2) return;

    // Never through a link planted in the folder, and readable by this user alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The mode given to open applies only to a file it creates, so a reused slot needs fchmod to
    // get the same permissions. The && chain stops at the first step that fails.
    bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 && writeAll(fd, header.data(), header.size()) &&
                   writeAll(fd, body.data(), body.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) _KRXLog(3, kLogComponent, "Failed to write playback/download info to path %@", path);
    // Reached even when the write failed, because the beacons do not depend on the file.
    submitAdditionalFinalBeacons(true);
}
