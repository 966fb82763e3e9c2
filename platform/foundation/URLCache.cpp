/*
 * Keeps GET responses under their URL, in memory and, when there is a folder and a disk capacity,
 * in one file per URL. A lookup tries memory first and then the file, and offers a file hit back
 * to memory; a store replaces what either held. One non-recursive mutex guards the changing state,
 * and the methods ending in Locked expect the caller to hold it. The map, the list of keys in
 * order of use and the byte total describe the same entries and must change together. The folder
 * is measured on first need, and the count is then adjusted as files come and go.
 */
#include "platform/foundation/URLCache.h"

#include "platform/foundation/CachedURLResponse.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLRequest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace pf {

namespace {

// First line of a cache file. readFromDiskLocked removes a file that starts otherwise, so changing
// this text discards the files already kept.
constexpr const char* kFileMagic = "VURLCACHE 1";
constexpr const char* kFileSuffix = ".cache";
// What an entry costs beside its body and header text: the bookkeeping, roughly.
constexpr size_t kEntryOverhead = 128;
// Header text longer than this in a cache file is taken as damage.
constexpr size_t kMaximumHeaderBytes = 256 * 1024;

// Guards the gShared pointer and the Ref it points to. That Ref is never deleted, so no static
// destructor takes the cache away from threads still running at exit.
std::mutex gSharedMutex;
Ref<URLCache>* gShared = nullptr;

// Dereferences the response, so an entry must have one. A 20-byte key, a 1000-byte body and the
// single field "Age" with value "5" cost 128 + 20 + 1000 + (3 + 1 + 4) = 1156.
size_t costOf(const std::string& key, const CachedURLResponse& response) {
    size_t cost = kEntryOverhead + key.size() + response.data().size();
    for (const auto& [name, value] : response.response()->allHeaderFields().fields())
        cost += name.size() + value.size() + 4;
    return cost;
}

// Gives a file name of fixed length made only of hex digits, so a key of any length, with slashes
// or other special characters, still makes a valid name.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr)) {
        // Without a digest the name falls back to a plain hash; collisions are then caught by
        // the key stored inside the file.
        return std::to_string(std::hash<std::string>()(text));
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, then the low half: the byte 0x3f adds "3" and then "f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The header fields the response varies on, as `request` has them; none when it varies on "*".
std::optional<HTTPHeaderFields> varyingFields(const HTTPURLResponse& response, const URLRequest& request) {
    HTTPHeaderFields fields;
    for (const std::string& vary : response.allHeaderFields().values("Vary")) {
        size_t start = 0;
        // For "Accept, Accept-Language" the first pass takes "Accept" and sets start to 7, the
        // second takes the rest, and start then passes the end. Using <= lets an empty value
        // through for one harmless pass.
        while (start <= vary.size()) {
            size_t comma = vary.find(',', start);
            if (comma == std::string::npos) comma = vary.size();
            std::string name = vary.substr(start, comma - start);
            start = comma + 1;
            // A name of blanks alone is erased whole here, because npos means to the end. The next
            // line then gets npos + 1, which is 0, and the empty name is skipped.
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (name.empty()) continue;
            if (name == "*") return std::nullopt;
            // A field the request lacks is recorded as empty, and varyingFieldsMatch reads a
            // missing field the same way, so absent and empty count as equal.
            fields.set(name, request.valueForHTTPHeaderField(name).value_or(""));
        }
    }
    return fields;
}

// An entry with no recorded fields matches every request, as the loop has nothing to compare.
bool varyingFieldsMatch(const CachedURLResponse& cached, const URLRequest& request) {
    for (const auto& [name, value] : cached.varyingRequestFields().fields())
        if (request.valueForHTTPHeaderField(name).value_or("") != value) return false;
    return true;
}

}  // namespace

// The cost is remembered so that removal subtracts exactly what insertion added. `recent` points
// at the key's node in _recentKeys, which lets a hit or a removal reach it without searching the
// list.
struct URLCache::MemoryEntry {
    Ref<CachedURLResponse> response;
    size_t cost;
    std::list<std::string>::iterator recent;
};

// Creates a cache of 524288 bytes in memory and none on disk if nobody has set one before the
// first call.
Ref<URLCache> URLCache::sharedURLCache() {
    std::lock_guard lock(gSharedMutex);
    if (!gShared) gShared = new Ref<URLCache>(make<URLCache>(512 * 1024, 0));
    return *gShared;
}

void URLCache::setSharedURLCache(Ref<URLCache> cache) {
    PF_CHECK(cache);
    std::lock_guard lock(gSharedMutex);
    if (!gShared)
        gShared = new Ref<URLCache>(std::move(cache));
    else
        *gShared = std::move(cache);
}

// Touches no files; the folder is first looked at by scanDiskLocked or a lookup.
URLCache::URLCache(size_t memoryCapacity, size_t diskCapacity, std::string diskPath)
    : _memoryCapacity(memoryCapacity), _diskCapacity(diskCapacity), _diskPath(std::move(diskPath)) {}

URLCache::~URLCache() = default;

// Requests for "/a#x" and "/a" on one host share an entry. The method and the varying fields are
// not in the key, so each URL has at most one entry, and lookups and stores must check for GET
// themselves.
std::string URLCache::keyForRequest(const URLRequest& request) {
    return request.url().URLWithoutFragment().absoluteString();
}

std::string URLCache::fileForKey(const std::string& key) const {
    return (fs::path(_diskPath) / (sha256Hex(key) + kFileSuffix)).string();
}

Ref<CachedURLResponse> URLCache::cachedResponseForRequest(const URLRequest& request) {
    if (!request.url() || request.httpMethod() != "GET") return nullptr;
    std::string key = keyForRequest(request);
    std::lock_guard lock(_mutex);
    Ref<CachedURLResponse> found;
    auto it = _memory.find(key);
    if (it != _memory.end()) {
        // splice moves the node without invalidating iterators, so the entry's `recent` stays
        // right.
        _recentKeys.splice(_recentKeys.begin(), _recentKeys, it->second.recent);
        found = it->second.response;
    } else {
        found = readFromDiskLocked(key);
        if (found) insertInMemoryLocked(key, found);
    }
    // Checked after the lookup, so a mismatch answers null but leaves the entry in place for
    // requests that do match.
    if (found && !varyingFieldsMatch(*found, request)) return nullptr;
    return found;
}

void URLCache::storeCachedResponseForRequest(const Ref<CachedURLResponse>& response, const URLRequest& request) {
    if (!response || !request.url() || request.httpMethod() != "GET" ||
        response->storagePolicy() == URLCacheStoragePolicy::NotAllowed)
        return;
    std::optional<HTTPHeaderFields> vary = varyingFields(*response->response(), request);
    if (!vary) return;
    // A new object is made because the varying fields are set on it; the caller's response stays
    // unchanged.
    Ref<CachedURLResponse> entry = make<CachedURLResponse>(response->response(), response->data(),
                                                           response->storagePolicy(), response->responseTime());
    entry->setVaryingRequestFields(std::move(*vary));
    std::string key = keyForRequest(request);
    std::lock_guard lock(_mutex);
    // insertInMemoryLocked adds a list node and a cost without looking for an old entry, so the
    // old one has to go first or its node and cost would be left behind.
    removeFromMemoryLocked(key);
    insertInMemoryLocked(key, entry);
    // An entry with any other policy lives in memory only. The file of an earlier response is
    // removed, or it would answer once the memory entry is evicted.
    if (entry->storagePolicy() == URLCacheStoragePolicy::Allowed)
        writeToDiskLocked(key, *entry);
    else
        removeFromDiskLocked(key);
}

// The method is not checked here, so a request other than GET also drops the entry kept for its
// URL.
void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
    std::string key = keyForRequest(request);
    std::lock_guard lock(_mutex);
    removeFromMemoryLocked(key);
    removeFromDiskLocked(key);
}

void URLCache::removeAllCachedResponses() {
    std::lock_guard lock(_mutex);
    _memory.clear();
    _recentKeys.clear();
    _memoryUsage = 0;
    if (_diskPath.empty()) return;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(_diskPath, error))
        if (item.path().extension() == kFileSuffix) fs::remove(item.path(), error);
    _diskUsage = 0;
    _diskScanned = true;
}

size_t URLCache::memoryCapacity() const {
    std::lock_guard lock(_mutex);
    return _memoryCapacity;
}

void URLCache::setMemoryCapacity(size_t bytes) {
    std::lock_guard lock(_mutex);
    _memoryCapacity = bytes;
    trimMemoryLocked();
}

size_t URLCache::diskCapacity() const {
    std::lock_guard lock(_mutex);
    return _diskCapacity;
}

// Files over the new limit go at once. At zero, reads and writes of files are skipped too.
void URLCache::setDiskCapacity(size_t bytes) {
    std::lock_guard lock(_mutex);
    _diskCapacity = bytes;
    trimDiskLocked();
}

size_t URLCache::currentMemoryUsage() const {
    std::lock_guard lock(_mutex);
    return _memoryUsage;
}

size_t URLCache::currentDiskUsage() const {
    std::lock_guard lock(_mutex);
    scanDiskLocked();
    return _diskUsage;
}

// The key must not be in memory yet. The new node is pushed before the entry is built, because the
// entry stores begin() as its place in the list.
void URLCache::insertInMemoryLocked(const std::string& key, const Ref<CachedURLResponse>& response) {
    size_t cost = costOf(key, *response);
    // An entry larger than the whole capacity would push out all the others and then itself. Past
    // this check, trimming from the back always stops before the new entry at the front.
    if (cost > _memoryCapacity) return;
    _recentKeys.push_front(key);
    _memory[key] = MemoryEntry{response, cost, _recentKeys.begin()};
    _memoryUsage += cost;
    trimMemoryLocked();
}

// `key` may refer to the string inside the list node, as it does when trimMemoryLocked calls. It
// must not be used once the node is erased, which is why the map is erased through the iterator.
void URLCache::removeFromMemoryLocked(const std::string& key) {
    auto it = _memory.find(key);
    if (it == _memory.end()) return;
    _memoryUsage -= it->second.cost;
    _recentKeys.erase(it->second.recent);
    _memory.erase(it);
}

void URLCache::trimMemoryLocked() {
    while (_memoryUsage > _memoryCapacity && !_recentKeys.empty()) removeFromMemoryLocked(_recentKeys.back());
}

// Cache files are outside input: a damaged or foreign file is removed, never trusted.
Ref<CachedURLResponse> URLCache::readFromDiskLocked(const std::string& key) {
    if (_diskPath.empty() || _diskCapacity == 0) return nullptr;
    std::string path = fileForKey(key);
    if (!fileExists(path)) return nullptr;
    std::optional<Bytes> contents = readFile(path);
    // Removing through removeFromDiskLocked also takes the file's size off the disk count.
    auto refuse = [&]() -> Ref<CachedURLResponse> {
        removeFromDiskLocked(key);
        return nullptr;
    };
    if (!contents) return refuse();
    // A view into `contents`, as are the lines cut from it, so `contents` must stay unchanged
    // until the body has been copied.
    std::string_view text(reinterpret_cast<const char*>(contents->data()), contents->size());

    size_t position = 0;
    auto nextLine = [&](std::string_view& line) {
        size_t end = text.find('\n', position);
        // `end` counts from the start of the file, so the limit covers the header lines together,
        // not each one.
        if (end == std::string_view::npos || end > kMaximumHeaderBytes) return false;
        line = text.substr(position, end - position);
        position = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kFileMagic) return refuse();
    std::string storedKey, urlText, version;
    int status = 0;
    double responseTime = 0;
    HTTPHeaderFields headers, vary;
    int64_t bodyLength = -1;
    // The tags may come in any order, except that "body" ends the header: whatever follows its
    // line is the body, line breaks included.
    while (bodyLength < 0) {
        if (!nextLine(line)) return refuse();
        size_t space = line.find(' ');
        if (space == std::string_view::npos) return refuse();
        std::string_view tag = line.substr(0, space);
        std::string rest(line.substr(space + 1));
        if (tag == "key") {
            storedKey = rest;
        } else if (tag == "url") {
            urlText = rest;
        } else if (tag == "status") {
            // Text that is not a number gives 0, which the range check after the loop refuses.
            status = std::atoi(rest.c_str());
        } else if (tag == "version") {
            version = rest;
        } else if (tag == "time") {
            responseTime = std::strtod(rest.c_str(), nullptr);
        } else if (tag == "header" || tag == "vary") {
            // The first ": " splits the field: "Age: 5" gives colon 3, the name "Age" and the
            // value from offset 5. An empty value is accepted, as a "vary" line for an absent
            // field needs.
            size_t colon = rest.find(": ");
            if (colon == std::string::npos) return refuse();
            (tag == "header" ? headers : vary).add(rest.substr(0, colon), rest.substr(colon + 2));
        } else if (tag == "body") {
            char* end = nullptr;
            long long length = std::strtoll(rest.c_str(), &end, 10);
            // Refuses a length with no digits, with anything after the digits, or below zero; a
            // negative one would also keep the loop running.
            if (end == rest.c_str() || *end != '\0' || length < 0) return refuse();
            bodyLength = length;
        } else {
            return refuse();
        }
    }
    URL url = URL::URLWithString(urlText);
    if (storedKey != key || !url || status < 100 || status > 599) return refuse();
    // The length must match exactly, so a file cut short or with bytes added is refused.
    // `position` is at most the size, so the subtraction cannot wrap.
    if (text.size() - position != uint64_t(bodyLength)) return refuse();
    Bytes body(contents->begin() + long(position), contents->end());

    // Reading counts as use, for the least-recently-used order of the files.
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    auto response = make<HTTPURLResponse>(url, status, version, std::move(headers));
    auto cached = make<CachedURLResponse>(response, std::move(body), URLCacheStoragePolicy::Allowed,
                                          Date(responseTime));
    cached->setVaryingRequestFields(std::move(vary));
    return cached;
}

void URLCache::writeToDiskLocked(const std::string& key, const CachedURLResponse& cached) {
    if (_diskPath.empty() || _diskCapacity == 0) return;
    const HTTPURLResponse& response = *cached.response();
    // The format is one item per line, so a line break inside a value would be read back as
    // another tag. Such a response is not written.
    if (hasLineBreak(key) || hasLineBreak(response.url().absoluteString()) || hasLineBreak(response.httpVersion()))
        return;
    std::ostringstream header;
    header << kFileMagic << "\n";
    header << "key " << key << "\n";
    header << "url " << response.url().absoluteString() << "\n";
    header << "status " << response.statusCode() << "\n";
    header << "version " << response.httpVersion() << "\n";
    char time[64];
    std::snprintf(time, sizeof time, "%.6f", cached.responseTime().timeIntervalSinceReferenceDate());
    header << "time " << time << "\n";
    for (const auto& [name, value] : response.allHeaderFields().fields()) {
        if (hasLineBreak(name) || hasLineBreak(value)) return;
        header << "header " << name << ": " << value << "\n";
    }
    for (const auto& [name, value] : cached.varyingRequestFields().fields()) {
        if (hasLineBreak(name) || hasLineBreak(value)) return;
        header << "vary " << name << ": " << value << "\n";
    }
    // Must be the last header line, since the reader takes all bytes after it as the body.
    header << "body " << cached.data().size() << "\n";
    std::string contents = header.str();
    // The same limit the reader applies, so a header written here is not refused for its length.
    if (contents.size() > kMaximumHeaderBytes) return;
    contents.append(reinterpret_cast<const char*>(cached.data().data()), cached.data().size());
    if (contents.size() > _diskCapacity) return;

    // A cache that cannot write is only smaller: the entry stays in memory, and the old file
    // (if any) goes so that it cannot answer for the newer response.
    if (!createDirectory(_diskPath, true)) return;
    // The count must be taken before the new file exists; a first scan after the write would
    // include the file, and its size would then be added again.
    scanDiskLocked();
    removeFromDiskLocked(key);
    if (!writeFileAtomically(fileForKey(key), contents)) return;
    _diskUsage += contents.size();
    // Runs after the write, so older files make room for the new one.
    trimDiskLocked();
}

void URLCache::removeFromDiskLocked(const std::string& key) {
    if (_diskPath.empty()) return;
    scanDiskLocked();
    std::error_code error;
    std::string path = fileForKey(key);
    uintmax_t size = fs::file_size(path, error);
    if (error) return;
    // The subtraction is capped so that the unsigned count cannot wrap: with 100 counted and a
    // 150-byte file removed, it becomes 0.
    if (fs::remove(path, error)) _diskUsage -= std::min<size_t>(_diskUsage, size_t(size));
}

// Const because currentDiskUsage needs it; the count and the flag are mutable for that reason. The
// folder is walked once per cache object, and a missing folder counts as 0.
void URLCache::scanDiskLocked() const {
    if (_diskScanned || _diskPath.empty()) return;
    _diskScanned = true;
    _diskUsage = 0;
    removeStaleTemporaryFiles(_diskPath);
    std::error_code error;
    for (const auto& item : fs::directory_iterator(_diskPath, error)) {
        if (item.path().extension() != kFileSuffix) continue;
        uintmax_t size = item.file_size(error);
        if (!error) _diskUsage += size_t(size);
    }
}

void URLCache::trimDiskLocked() {
    if (_diskPath.empty()) return;
    scanDiskLocked();
    if (_diskUsage <= _diskCapacity) return;
    struct File { fs::path path; fs::file_time_type time; uintmax_t size; };
    std::vector<File> files;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(_diskPath, error)) {
        if (item.path().extension() != kFileSuffix) continue;
        std::error_code itemError;
        File file{item.path(), item.last_write_time(itemError), item.file_size(itemError)};
        if (!itemError) files.push_back(file);
    }
    // Oldest first, by the time a file was written or last read from disk. With a capacity of 1000
    // and files of 200, 250 and 850 bytes in that order, the count goes 1300, 1100, 850 and the
    // last file stays.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
    for (const File& file : files) {
        if (_diskUsage <= _diskCapacity) break;
        if (fs::remove(file.path, error)) _diskUsage -= std::min<size_t>(_diskUsage, size_t(file.size));
    }
}

}  // namespace pf
