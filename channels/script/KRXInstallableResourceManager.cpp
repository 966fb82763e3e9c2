/*
 * Keeps downloaded resource folders on disk as base folder, merchant folder, resource name, with a
 * record for each resource. Installs run one after another on a serial queue: download, optional
 * digest check, unpacking in a working folder, move into place, then eviction of the least
 * recently used until the total fits. Readers take a snapshot of the record list under a lock,
 * while _dirtyHeld is the queue's own. Dates touched by repeated installs are written in batches.
 * Folders without an enabled merchant are removed once the coordinator has loaded its merchants.
 */
#include "channels/script/KRXInstallableResourceManager.h"

#include "channels/pages/KRXBundleFeedResource.h"
#include "channels/script/KRXResourceArchive.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXMerchantFolder.h"
#include "platform/base/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* kArchiveFileName = "FeedResource.archive";
constexpr const char* kExtractionFolderName = "FeedResource";

// Guards anchorFile(), which the setter may change on any thread while a download reads it on the
// manager's queue. Both are function statics, so they exist at first use whatever the order of
// static initialisation.
std::mutex& anchorLock() {
    static std::mutex lock;
    return lock;
}
std::string& anchorFile() {
    static std::string file;
    return file;
}

// "a/b" gives "b", and a path without a slash gives itself. A trailing slash would give an empty
// name, so callers pass paths without one.
std::string lastComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/x/y" gives "/x", while "/x" and "x" both give an empty string, not "/".
std::string parentPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Regular files below the folder, links not followed; the record file is the manager's, not the
// resource's, so a record counts the same whether read at start-up or made at install.
bool sumRegularFiles(const std::string& folder, uint64_t* total) {
    // Adds to *total as it recurses, so the caller starts it at 0. A folder that cannot be listed
    // fails the whole sum, because a partial one would understate what counts against the size
    // limit.
    std::optional<std::vector<std::string>> entries = pf::contentsOfDirectory(folder);
    if (!entries) return false;
    for (const std::string& entry : *entries) {
        if (entry == InstallableResourceRecord::kRecordFileName) continue;
        const std::string path = folder + "/" + entry;
        std::optional<pf::FileAttributes> attributes = pf::attributesOfItem(path);
        if (!attributes || attributes->isSymbolicLink) continue;
        if (attributes->isDirectory) {
            if (!sumRegularFiles(path, total)) return false;
        } else if (attributes->isRegularFile) {
            *total += attributes->size;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

InstallableResourceRecord::InstallableResourceRecord(std::string path, std::string version, pf::Date lastAccessed,
                                                     uint64_t totalBytes)
    : _name(lastComponent(path)),
      _version(std::move(version)),
      _path(std::move(path)),
      _merchantFolder(lastComponent(parentPath(_path))),
      _lastAccessed(lastAccessed),
      _totalBytes(totalBytes) {}

// Reads back what save() wrote. A missing or wrongly typed key gives null, and buildRecords then
// deletes the folder: an install cut off before its record was written is cleared away at the next
// start.
pf::Ref<InstallableResourceRecord> InstallableResourceRecord::resourceRecordFromResourcePath(const std::string& path) {
    pf::Value info = pf::propertyListWithContentsOfFile(path + "/" + kRecordFileName);
    if (!info.isDictionary()) return nullptr;
    if (!info["version"].isString() || !info["lastAccessed"].isDate()) return nullptr;
    return resourceRecordFromResourcePathWithVersionWithLastAccessed(path, info["version"].stringValue(),
                                                                     info["lastAccessed"].dateValue());
}

// The size is not part of the record file; it is measured from the folder each time a record is
// made.
pf::Ref<InstallableResourceRecord> InstallableResourceRecord::resourceRecordFromResourcePathWithVersionWithLastAccessed(
    const std::string& path, const std::string& version, pf::Date lastAccessed) {
    uint64_t total = 0;
    if (!sumRegularFiles(path, &total)) return nullptr;
    return pf::make<InstallableResourceRecord>(path, version, lastAccessed, total);
}

// The date changes after construction while other threads may hold the same record from a
// snapshot, hence the lock.
pf::Date InstallableResourceRecord::lastAccessed() const {
    std::lock_guard guard(_lock);
    return _lastAccessed;
}

void InstallableResourceRecord::setLastAccessed(pf::Date date) {
    std::lock_guard guard(_lock);
    _lastAccessed = date;
}

// Writes both keys that resourceRecordFromResourcePath requires. If either were left out, the
// resource would be deleted at the next start.
bool InstallableResourceRecord::save() {
    pf::Value info = pf::Value::dictionary();
    info.setObjectForKey(pf::Value(_version), "version");
    info.setObjectForKey(pf::Value(pf::Date::now()), "lastAccessed");
    return pf::writePropertyListToFile(info, _path + "/" + kRecordFileName, pf::PropertyListFormat::Binary);
}

// A folder that is already gone counts as removed.
bool InstallableResourceRecord::remove() { return pf::removeItem(_path) || !pf::fileExists(_path); }

// ---------------------------------------------------------------------------------------------

pf::Ref<KRXInstallableResourceManager> KRXInstallableResourceManager::sharedInstance() {
    // Made once and kept for the life of the process. If set-up fails, the null is kept as well:
    // callers get null from then on and no shared interface is set.
    static pf::Ref<KRXInstallableResourceManager>& shared = pf::neverDestroyed([] {
        pf::Ref<KRXInstallableResourceManager> manager = initWithPath(cachePath() + "/MerchantResources");
        if (manager) KRXInstallableResourcesInterface::setShared(manager.get());
        return manager;
    }());
    return shared;
}

// Read anew for each download, so a change applies from the next one; an empty path means no extra
// anchor.
void KRXInstallableResourceManager::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard guard(anchorLock());
    anchorFile() = std::move(path);
}

namespace {

// A merchant folder belongs to an enabled merchant of the coordinator whose folder name it is.
// The folder names are read now, not when the queue gets to them: an update begun since then
// disables every merchant until its sources have answered again.
KRXInstallableResourceManager::FolderOwnership ownershipOf(const KRXMerchantCoordinator& coordinator) {
    // The set is moved into the returned function, so the queue can use it later without touching
    // the coordinator. A merchant that is disabled or lacks info or an identifier owns no folder.
    std::set<std::string> owned;
    for (const pf::Ref<KRXMerchant>& merchant : coordinator.allMerchants()) {
        pf::Ref<GXMerchantInfo> info = merchant->info();
        std::optional<std::string> identifier = merchant->identifier();
        if (info && identifier && info->enabled()) owned.insert(merchantFolderNameForIdentifier(*identifier));
    }
    return [owned = std::move(owned)](const std::string& folder) { return owned.count(folder) > 0; };
}

}  // namespace

// Null if the path is empty or cannot serve as a folder. The observer is added before the
// coordinator is asked whether it has loaded, so a load that ends in between is not missed; if
// both lead to decideOwnershipOver, _ownershipDecided lets only the first through.
pf::Ref<KRXInstallableResourceManager> KRXInstallableResourceManager::initWithPath(const std::string& path) {
    if (path.empty()) return nullptr;
    auto manager = pf::make<KRXInstallableResourceManager>(path);
    if (!manager->setUp()) return nullptr;
    // At start-up the coordinator knows little more than the store: a channel's folder waits for
    // the verdict until the coordinator has heard from every source.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        manager.get(), &KRXInstallableResourceManager::merchantsLoaded, KRXMerchantCoordinatorDidLoadMerchantsNotification,
        nullptr);
    pf::Ref<KRXMerchantCoordinator> coordinator = KRXMerchantCoordinator::sharedInstanceIfMade();
    if (coordinator && coordinator->hasLoadedMerchants()) manager->decideOwnershipOver(coordinator);
    return manager;
}

// Applies the given rule at once and does not wait for a coordinator. The removal can run outside
// the queue here because the manager has not been handed out, so no install can be under way.
pf::Ref<KRXInstallableResourceManager> KRXInstallableResourceManager::initWithPathFolderOwnership(
    const std::string& path, FolderOwnership owned) {
    if (path.empty()) return nullptr;
    auto manager = pf::make<KRXInstallableResourceManager>(path);
    if (!manager->setUp()) return nullptr;
    manager->removeFoldersNotOwned(owned);
    return manager;
}

// Starts with an empty list rather than a null pointer, so resources() can dereference it without
// a check.
KRXInstallableResourceManager::KRXInstallableResourceManager(std::string path)
    : _basePath(std::move(path)),
      _queue(pf::DispatchQueue::serial("KRXInstallableResourceManager")),
      _resources(std::make_shared<const std::vector<pf::Ref<InstallableResourceRecord>>>()) {}

KRXInstallableResourceManager::~KRXInstallableResourceManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// An existing folder is read into records and a missing one is made with its parents; a plain file
// at the path fails the set-up.
bool KRXInstallableResourceManager::setUp() {
    bool isDirectory = false;
    if (pf::fileExists(_basePath, &isDirectory)) {
        if (!isDirectory) return false;
        buildRecords();
    } else if (!pf::createDirectory(_basePath, true)) {
        return false;
    }
    // No sender is named, so a save can also be requested by another poster of this notification.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXInstallableResourceManager::saveNotification, KRXInstallableResourceSaveDirtyResourcesNotification,
        nullptr);
    // Touching a resource writes nothing at once; its record is written with the next batch.
    pf::Weak<KRXInstallableResourceManager> weak(this);
    // Held weakly, because a repeating timer would otherwise keep the manager alive for good.
    auto post = [weak](pf::Timer*) {
        if (pf::Ref<KRXInstallableResourceManager> self = weak.strongRef()) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                KRXInstallableResourceSaveDirtyResourcesNotification, self.get());
        }
    };
    // Set-up may run on any thread, but the timer belongs to the main run loop. It fires every 600
    // seconds, so a touched date normally waits up to ten minutes before it is written.
    pf::DispatchQueue::main()->async([post] {
        pf::Ref<pf::Timer> timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(600, true, post);
        pf::RunLoop::main()->addTimer(timer.get(), pf::kRunLoopDefaultMode);
    });
    return true;
}

void KRXInstallableResourceManager::buildRecords() {
    // Folders carry the merchant's folder name; whose they are is decided apart (ownership).
    std::vector<pf::Ref<InstallableResourceRecord>> records;
    for (const std::string& entry : pf::contentsOfDirectory(_basePath).value_or(std::vector<std::string>{})) {
        const std::string path = _basePath + "/" + entry;
        // No install has started yet, so whatever the working folder holds is left over from an
        // earlier run.
        if (entry == kWorkingFolderName) {
            (void)pf::removeItem(path);
            continue;
        }
        std::optional<pf::FileAttributes> attributes = pf::attributesOfItem(path);
        if (!attributes || !attributes->isDirectory || attributes->isSymbolicLink) {
            (void)pf::removeItem(path);
            (void)pf::createDirectory(path, false);
            continue;
        }
        std::optional<std::vector<std::string>> resources = pf::contentsOfDirectory(path);
        if (!resources) continue;
        // Directory listings come in no fixed order. Sorting gives a merchant's resources the same
        // record order at each start, and feedResourceNamedForMerchant searches in that order.
        std::sort(resources->begin(), resources->end());
        for (const std::string& resource : *resources) {
            const std::string resourcePath = path + "/" + resource;
            if (pf::Ref<InstallableResourceRecord> record = InstallableResourceRecord::resourceRecordFromResourcePath(resourcePath)) {
                records.push_back(std::move(record));
            } else {
                (void)pf::removeItem(resourcePath);
            }
        }
    }
    setResources(std::move(records));
}

// Except during set-up this must run on the queue, since it changes _dirtyHeld and replaces the
// record list.
void KRXInstallableResourceManager::removeFoldersNotOwned(const FolderOwnership& owned) {
    std::set<std::string> removed;
    for (const std::string& entry : pf::contentsOfDirectory(_basePath).value_or(std::vector<std::string>{})) {
        // An empty ownership function owns nothing, so every entry but the working folder goes.
        if (entry == kWorkingFolderName || (owned && owned(entry))) continue;
        (void)pf::removeItem(_basePath + "/" + entry);
        removed.insert(entry);
    }
    if (removed.empty()) return;
    std::vector<pf::Ref<InstallableResourceRecord>> kept;
    for (const pf::Ref<InstallableResourceRecord>& record : resources()) {
        if (removed.count(record->merchantFolder()) == 0) kept.push_back(record);
    }
    // The dirty list must drop these records too, or the next batch would try to write into
    // folders that are gone.
    std::erase_if(_dirtyHeld, [&](const pf::Ref<InstallableResourceRecord>& record) {
        return removed.count(record->merchantFolder()) > 0;
    });
    setResources(std::move(kept));
}

void KRXInstallableResourceManager::merchantsLoaded(pf::Notification* notification) {
    // A missing sender, or one of another class, casts to null and is ignored.
    pf::Ref<KRXMerchantCoordinator> coordinator(dynamic_cast<KRXMerchantCoordinator*>(notification->object()));
    // Only the box's own coordinator speaks for the box's channels.
    if (coordinator && coordinator == KRXMerchantCoordinator::sharedInstanceIfMade()) decideOwnershipOver(coordinator);
}

void KRXInstallableResourceManager::decideOwnershipOver(const pf::Ref<KRXMerchantCoordinator>& coordinator) {
    // Keeps the manager alive until the block has run. The ownership set is built in the capture,
    // on the calling thread.
    pf::Ref<KRXInstallableResourceManager> self(this);
    // On the queue: an install under way finishes first, and none starts while folders go.
    _queue->async([self, owned = ownershipOf(*coordinator)] {
        // Ownership is judged once per manager. Later loads delete nothing, so a merchant that is
        // disabled for a while afterwards keeps its folder.
        if (self->_ownershipDecided) return;
        self->_ownershipDecided = true;
        self->removeFoldersNotOwned(owned);
    });
}

// Copies the references under the lock, so a caller can walk the list while an install puts a new
// one in place. A record in the copy may meanwhile have been replaced or its folder removed.
std::vector<pf::Ref<InstallableResourceRecord>> KRXInstallableResourceManager::resources() const {
    std::lock_guard guard(_resourcesLock);
    return *_resources;
}

// The new list is built before the lock is taken, which keeps the locked part short. Callers read,
// change and set the list in separate steps; the lock does not join these, so after set-up only
// the serial queue keeps one change from overwriting another.
void KRXInstallableResourceManager::setResources(std::vector<pf::Ref<InstallableResourceRecord>> resources) {
    auto next = std::make_shared<const std::vector<pf::Ref<InstallableResourceRecord>>>(std::move(resources));
    std::lock_guard guard(_resourcesLock);
    _resources = std::move(next);
}

// Both parts must match, as two merchants may each have a resource of the same name.
pf::Ref<InstallableResourceRecord> KRXInstallableResourceManager::recordForNameMerchantFolder(
    const std::string& name, const std::string& folder) const {
    for (const pf::Ref<InstallableResourceRecord>& record : resources()) {
        if (record->name() == name && record->merchantFolder() == folder) return record;
    }
    return nullptr;
}

// Records carry the folder name and not the identifier, so the identifier is mapped first, by the
// same function install() uses.
std::vector<std::string> KRXInstallableResourceManager::resourcePathsForMerchant(const std::string& merchantIdentifier) const {
    const std::string folder = merchantFolderNameForIdentifier(merchantIdentifier);
    std::vector<std::string> paths;
    for (const pf::Ref<InstallableResourceRecord>& record : resources()) {
        if (record->merchantFolder() == folder) paths.push_back(record->path());
    }
    return paths;
}

std::optional<std::string> KRXInstallableResourceManager::resourcePathForMerchantNamed(
    const std::string& merchantIdentifier, const std::string& name) const {
    pf::Ref<InstallableResourceRecord> record = recordForNameMerchantFolder(name, merchantFolderNameForIdentifier(merchantIdentifier));
    if (!record) return std::nullopt;
    return record->path();
}

// The first resource that has the name wins, in record order. An install puts its record at the
// end, so the merchant's other resources are asked before the newest. A path that does not open as
// a bundle is passed over.
std::optional<pf::Value> KRXInstallableResourceManager::feedResourceNamedForMerchant(const std::string& name,
                                                                                    const std::string& merchantIdentifier) {
    for (const std::string& path : resourcePathsForMerchant(merchantIdentifier)) {
        if (pf::Ref<KRXBundleFeedResource> resource = KRXBundleFeedResource::initWithBundlePath(path)) {
            pf::Value value = resource->feedResourceNamed(name);
            if (!value.isNull()) return value;
        }
    }
    return std::nullopt;
}

void KRXInstallableResourceManager::installResourceNamedVersionURLMerchantCompletionHandler(
    const std::string& name, const std::string& version, const std::string& url, const std::string& merchantIdentifier,
    std::function<void(bool, bool)> completion) {
    installResourceNamedVersionURLMerchant(name, version, url, merchantIdentifier, std::move(completion));
}

// Moves the work to the serial queue and brings the answer back to the caller's queue, or to the
// main queue if there is no current one. Missing arguments are answered before this returns, so a
// caller must be ready for its completion to run at once. The answer (true, false) means the
// wanted version was already there, and (true, true) that it was newly installed.
void KRXInstallableResourceManager::installResourceNamedVersionURLMerchant(
    const std::optional<std::string>& name, const std::optional<std::string>& version,
    const std::optional<std::string>& url, const std::optional<std::string>& merchantIdentifier, Completion completion,
    std::optional<std::string> sha256) {
    if (!completion) completion = [](bool, bool) {};
    if (!name || !version || !url || !merchantIdentifier || name->empty() || merchantIdentifier->empty()) {
        completion(false, false);
        return;
    }
    pf::Ref<pf::DispatchQueue> callerQueue(pf::DispatchQueue::current());
    if (!callerQueue) callerQueue = pf::DispatchQueue::main();
    pf::Ref<KRXInstallableResourceManager> self(this);
    // The strings are copied, because the caller's references may be gone when the block runs, and
    // self keeps the manager alive until then.
    _queue->async([self, name = *name, version = *version, url = *url, merchant = *merchantIdentifier,
                   sha256 = std::move(sha256), completion = std::move(completion), callerQueue] {
        bool installed = false;
        bool changed = false;
        self->install(name, version, url, merchant, sha256, &installed, &changed);
        callerQueue->async([completion, installed, changed] { completion(installed, changed); });
    });
}

// Runs on the queue. Both flags come in false and are set only on success, so each plain early
// return reports a failure.
void KRXInstallableResourceManager::install(const std::string& name, const std::string& version,
                                            const std::string& url, const std::string& merchantIdentifier,
                                            const std::optional<std::string>& sha256, bool* installed,
                                            bool* changed) {
    const std::string merchantFolder = merchantFolderNameForIdentifier(merchantIdentifier);
    // The name becomes a folder: it must be one plain component.
    if (merchantFolder.empty() || !pf::isSafeFileName(name)) return;
    pf::Ref<InstallableResourceRecord> existing = recordForNameMerchantFolder(name, merchantFolder);
    // The wanted version is already there: only its date moves, nothing is downloaded and changed
    // stays false. The always-reload version never takes this way and is fetched each time.
    if (existing && version != kKRXAlwaysReloadResourceVersion && version == existing->version()) {
        existing->setLastAccessed(pf::Date::now());
        // A record already waiting is not added again, so a batch writes it once however often it
        // was touched.
        if (std::find(_dirtyHeld.begin(), _dirtyHeld.end(), existing) == _dirtyHeld.end()) _dirtyHeld.push_back(existing);
        *installed = true;
        return;
    }
    const std::string working = _basePath + "/" + kWorkingFolderName;
    // A failed create does not matter if the folder is there.
    if (!pf::createDirectory(working, true) && !pf::fileExists(working)) return;
    const std::string archivePath = working + "/" + kArchiveFileName;
    std::optional<std::string> body = download(url, archivePath);
    if (!body) return;
    if (sha256 && !sha256->empty()) {
        // The digest is compared as text, so the expected value must be written just as hexString
        // writes it, letter case included. A mismatch ends the install before anything is
        // unpacked, and the installed version stays.
        const pf::Bytes digest = pf::sha256(*body);
        if (pf::hexString(digest) != *sha256) {
            _KRXLog(3, kKRXFeedParserLog, "Resource archive digest mismatch for %@", name);
            (void)pf::removeItem(archivePath);
            return;
        }
    }
    const std::string destination = _basePath + "/" + merchantFolder + "/" + name;
    pf::Ref<InstallableResourceRecord> record = installDownloadedTarball(archivePath, destination, version);
    (void)pf::removeItem(archivePath);
    if (!record) return;

    // The new version stands; the old record goes, the new one joins at the end.
    std::vector<pf::Ref<InstallableResourceRecord>> next;
    // On a first install existing is null and equals no record, so the whole list is carried over.
    for (const pf::Ref<InstallableResourceRecord>& r : resources()) {
        if (r != existing) next.push_back(r);
    }
    next.push_back(record);
    _dirtyHeld.erase(std::remove(_dirtyHeld.begin(), _dirtyHeld.end(), existing), _dirtyHeld.end());
    // Drops one record per round until the total fits; the limit covers all merchants together.
    // With a limit of 10485760, records of 4000000 (oldest), 4000000 and 5000000 bytes make
    // 13000000, so the oldest goes and 9000000 remain. The new record has already passed the size
    // check on its own, so it fits once the older ones are gone.
    for (;;) {
        uint64_t used = 0;
        for (const pf::Ref<InstallableResourceRecord>& r : next) used += r->totalBytes();
        if (used <= kMaximumBytes || next.empty()) break;
        auto oldest = next.begin();
        // The comparison is strict, so of several records with the same date the one nearest the
        // front goes.
        for (auto it = next.begin(); it != next.end(); ++it) {
            if ((*it)->lastAccessed() < (*oldest)->lastAccessed()) oldest = it;
        }
        (void)(*oldest)->remove();
        // Must come before the erase from next: oldest points into next and is invalid afterwards.
        _dirtyHeld.erase(std::remove(_dirtyHeld.begin(), _dirtyHeld.end(), *oldest), _dirtyHeld.end());
        next.erase(oldest);
    }
    // The list is published in one step after the eviction; until here readers still get the old
    // one.
    setResources(next);
    std::vector<std::string> changedPaths;
    // All of the merchant's remaining resources are announced, not just the new one.
    for (const pf::Ref<InstallableResourceRecord>& r : next) {
        if (r->merchantFolder() == merchantFolder) changedPaths.push_back(r->path());
    }
    pf::DispatchQueue::main()->async([changedPaths] {
        for (const std::string& path : changedPaths) GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(path);
    });
    *installed = true;
    *changed = true;
}

// Writes the archive to archivePath and also returns its bytes: install() computes the digest from
// the bytes, while the unpacking reads the file.
std::optional<std::string> KRXInstallableResourceManager::download(const std::string& url, const std::string& archivePath) {
    pf::URL parsed = pf::URL::URLWithString(url);
    // Archives become files the channel's pages read: only verified https.
    if (!parsed || parsed.scheme() != "https" || parsed.host().empty()) {
        // Only scheme, host and path are logged; a query could carry credentials.
        _KRXLog(3, kKRXFeedParserLog, "Resource archive URL refused: %@",
                parsed ? parsed.scheme() + "://" + parsed.host() + parsed.path() : std::string("(unparsable)"));
        return std::nullopt;
    }
    // The local cache is bypassed, or an always-reload install could be handed the old archive
    // again.
    pf::URLRequest request(parsed, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 60.0);
    {
        // The scope ends before the request is sent, so the lock is not held for the length of a
        // download.
        std::lock_guard guard(anchorLock());
        if (!anchorFile().empty()) request.setExtraTrustAnchorFile(anchorFile());
    }
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    // Blocks the manager's queue until the answer or the timeout comes; installs queued later wait
    // behind it.
    std::optional<pf::Bytes> body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(request, &response, &error);
    const bool fits = body && body->size() <= kMaximumBytes;
    if (!body || !response || response->statusCode() < 200 || response->statusCode() > 299 || !fits) {
        _KRXLog(3, kKRXFeedParserLog, "Resource archive URL refused: %@",
                parsed.scheme() + "://" + parsed.host() + parsed.path());
        return std::nullopt;
    }
    std::string data(reinterpret_cast<const char*>(body->data()), body->size());
    if (!pf::writeFileAtomically(archivePath, data)) return std::nullopt;
    return data;
}

// Does all checks in the working folder and touches the destination last, so a bad archive leaves
// the old version in place. The caller deletes the archive file, and the next call clears the
// extraction folder.
pf::Ref<InstallableResourceRecord> KRXInstallableResourceManager::installDownloadedTarball(
    const std::string& archivePath, const std::string& destination, const std::string& version) {
    const std::string extraction = parentPath(archivePath) + "/" + kExtractionFolderName;
    // Leftovers would be counted among the unpacked items and break the one-folder rule below.
    if (pf::fileExists(extraction) && !pf::removeItem(extraction)) return nullptr;
    if (!pf::createDirectory(extraction, true)) return nullptr;
    const std::string destinationParent = parentPath(destination);
    if (!pf::fileExists(destinationParent) && !pf::createDirectory(destinationParent, true)) return nullptr;

    if (!KRXExtractResourceArchiveAtPath(archivePath, extraction)) return nullptr;

    // An archive with just a folder "Theme" passes, and the folder's name does not matter, as the
    // move gives it the resource's name. "Theme" beside a loose file makes 2 items and fails.
    std::vector<std::string> items = pf::contentsOfDirectory(extraction).value_or(std::vector<std::string>{});
    if (items.size() != 1) {
        _KRXLog(3, kKRXFeedParserLog, "Untarred resource must contain exactly one folder but got %ld items",
                static_cast<long>(items.size()));
        return nullptr;
    }
    const std::string top = extraction + "/" + items[0];
    std::optional<pf::FileAttributes> attributes = pf::attributesOfItem(top);
    // A link is turned down even if it leads to a folder, since the move would put the link itself
    // in place.
    if (!attributes || !attributes->isDirectory || attributes->isSymbolicLink) {
        _KRXLog(3, kKRXFeedParserLog, "Untarred resource must contain exactly one folder but the item is not a folder.");
        return nullptr;
    }
    uint64_t total = 0;
    // This is the unpacked size, which can be far larger than the archive that download()
    // measured.
    if (!sumRegularFiles(top, &total)) return nullptr;
    if (total > kMaximumBytes) {
        _KRXLog(3, kKRXFeedParserLog, "Resource %@ is larger than 10485760 bytes", lastComponent(destination));
        return nullptr;
    }
    // Only now is the old version replaced.
    if (pf::fileExists(destination) && !pf::removeItem(destination)) return nullptr;
    if (!pf::moveItem(top, destination)) return nullptr;
    // Made from the final path, because the record takes its name and merchant folder from it.
    pf::Ref<InstallableResourceRecord> record =
        InstallableResourceRecord::resourceRecordFromResourcePathWithVersionWithLastAccessed(destination, version,
                                                                                              pf::Date::now());
    if (!record) return nullptr;
    (void)record->save();
    // A failed save does not fail the install. The resource then serves until the next start, when
    // buildRecords removes folders without a valid record file.
    return record;
}

// The notification may arrive on any thread, so the work moves to the queue that owns _dirtyHeld.
void KRXInstallableResourceManager::saveNotification(pf::Notification*) {
    pf::Ref<KRXInstallableResourceManager> self(this);
    _queue->async([self] { self->saveDirtyResources(); });
}

// The list is cleared whatever the saves return; a record whose write failed is tried again only
// after it is touched once more.
void KRXInstallableResourceManager::saveDirtyResources() {
    for (const pf::Ref<InstallableResourceRecord>& record : _dirtyHeld) (void)record->save();
    _dirtyHeld.clear();
}

// Returns when the blocks queued before the call have run. Completions are passed on to the
// callers' queues and may still be pending. Calling it on the manager's own queue would wait for
// itself.
void KRXInstallableResourceManager::waitUntilIdle() {
    _queue->sync([] {});
}
