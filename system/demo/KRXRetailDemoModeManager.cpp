/*
 * Runs the device as a shop demo: it fetches the attract-loop movie, limits how long one channel's
 * videos play, and on a reset brings settings, photo accounts, saved searches and favourites back
 * to the demo's state. checkAndStart() makes the shared manager in store demo mode; its
 * constructor observes the player and, when a movie is wanted, waits for the store front's locale
 * to start the download. Favourites are filled by two independent chains of page loads, in which
 * one answer asks for the next page. Asynchronous blocks hold the manager weakly, so a late one
 * does nothing once it is gone.
 */
#include "system/demo/KRXRetailDemoModeManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "channels/pages/KRXVideoAsset.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVURLRequestProperties.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "system/demo/KRXRetailDemoMenuFocusInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True while a movie is still wanted: the constructor reads it to decide on a download, and
// downloadDidFinish() clears it.
constexpr const char* kDownloadRetailDemoMovieKey = "DownloadRetailDemoMovie";
constexpr const char* kInRetailChannelDemoModeKey = "InRetailChannelDemoMode";
constexpr const char* kRetailDemoMovieURLKey = "RetailDemoMovieURL";
constexpr const char* kRetailPlaybackLimitKey = "RetailPlaybackLimitInSeconds";
constexpr const char* kSlideshowPlaylistNameKey = "SlideshowPlaylistName";
constexpr const char* kRetailFolderName = "Retail";
constexpr const char* kRetailMovieName = "RetailAttractLoop.mov";
constexpr const char* kSavedSearchesFolder = "Flickr Saved Searches";
constexpr const char* kSavedSearchesFile = "Flickr Saved Searches.plist";
// The provisioning copy of the saved searches is small; anything larger is not one.
constexpr size_t kMaximumSavedSearchesBytes = 1 << 20;

constexpr const char* kMoviesAppliance = "com.zelto.dorvane.appliance.movies";
constexpr const char* kTVShowsAppliance = "com.zelto.dorvane.appliance.tv";
constexpr const char* kMusicAppliance = "com.zelto.dorvane.appliance.music";

constexpr int64_t kTVShowItemType = 4;
constexpr int64_t kPodcastItemType = 6;
// The podcast chart's rank that marks an item not to show in a shop; TV shows above this rank
// are left out.
constexpr int64_t kSkippedPodcastRank = 200;
constexpr int64_t kHighestTVShowRank = 500;
// How many of the latest season's last episodes stay unwatched, by the favourite's place.
constexpr int kUnwatchedEpisodes[] = {3, 4, 1, 2, 5, 1, 1, 1, 1};

// Preferences a reset takes back to their defaults.
constexpr const char* kResetPreferences[] = {
    "AllowScreenSaverOverMusic", "ClosedCaptioningMode", "MusicRepeatMode", "ScreenSaverCompositionPath",
    "ScreenSaverCompositionRelativePath", "EnablePlaylistsEverywhere", "SlideshowPlaylistName", "SlideshowRepeat",
    "SlideshowSecondsPerSlide", "SlideshowShuffleMusic", "SlideshowShufflePhotos", "SlideshowTransitionName",
    "StreamedSlideshowPlaylistName", "ScreenSaverTimeout", "ScreenSaverSlideshowTheme",
};

// The slot is allocated once and not freed, so it stays usable while other static objects are torn
// down at exit.
pf::Ref<KRXRetailDemoModeManager>& singletonSlot() {
    static pf::Ref<KRXRetailDemoModeManager>* slot = new pf::Ref<KRXRetailDemoModeManager>;
    return *slot;
}

// Recursive because sharedInstance() builds the manager with the lock held: if something the
// constructor calls asks for singleton() on the same thread, it finds an empty slot instead of
// blocking forever.
std::recursive_mutex& singletonLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// A menu definition counts as present only if it is a container with content; null, a string or an
// empty dictionary does not.
bool isNonEmpty(const pf::Value& value) {
    return (value.isDictionary() || value.isArray()) && value.count() > 0;
}

// Scheme, host, port and path: what a log may show of a URL (its query may carry secrets).
std::string loggableURL(const pf::URL& url) {
    if (url.isNull()) return "(none)";
    std::string text = url.scheme() + "://" + url.host();
    if (url.port() >= 0) text += ":" + std::to_string(url.port());
    return text + url.percentEncodedPath();
}

// --- Files of the reset, by fixed names under the application-support folder. Each step opens
// the folder it works in without following a link, so a link planted in place of a folder or a
// file is never followed out of the application-support folder.

class Folder {
public:
    // Owns a directory descriptor, with -1 for "not open". It moves but does not copy, since two
    // owners would close the same descriptor twice.
    explicit Folder(int fd = -1) : _fd(fd) {}
    Folder(Folder&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Folder& operator=(Folder&& other) noexcept {
        // Without this test a self-move would close the descriptor and lose it.
        if (this != &other) {
            reset();
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { reset(); }

    static Folder open(const std::string& path) {
        // O_NOFOLLOW concerns only the last part of the path, which is why deeper folders are
        // reached one child() at a time. A failed open gives a closed Folder, not an error.
        return Folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    Folder child(const char* name) const {
        // A closed parent gives a closed child, so calls can be chained and tested once at the
        // end.
        return Folder(_fd < 0 ? -1 : ::openat(_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    bool isOpen() const { return _fd >= 0; }
    int fd() const { return _fd; }

private:
    void reset() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    int _fd;
};

// The entry's kind without following it: 'd' folder, 'f' regular file, 'o' anything else, 0 none.
char entryKind(const Folder& folder, const char* name) {
    struct stat info {};
    // A closed folder and a failed lookup both read as "none", so 0 does not prove that the name
    // is free.
    if (!folder.isOpen() || ::fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (S_ISDIR(info.st_mode)) return 'd';
    return S_ISREG(info.st_mode) ? 'f' : 'o';
}

void removeFile(const Folder& folder, const char* name) {
    // A link is removed itself, not what it points to. A folder under that name is left alone, and
    // a missing file is no error.
    if (folder.isOpen() && entryKind(folder, name) != 'd') (void)::unlinkat(folder.fd(), name, 0);
}

// Returns the whole file or nothing: a link, a non-regular file, a read error or too large a size
// gives none, while an empty file gives an empty string.
std::optional<std::string> readSmallFile(const Folder& folder, const char* name) {
    if (!folder.isOpen()) return std::nullopt;
    int fd = ::openat(folder.fd(), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    struct stat info {};
    // The kind and size are taken from the opened descriptor, so they describe the very file that
    // is read, even if the name is changed meanwhile.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= kMaximumSavedSearchesBytes;
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        contents.append(buffer, size_t(n));
        // The size is checked again while reading because the file may grow after fstat(). Exactly
        // 1048576 bytes still pass, one more does not.
        if (contents.size() > kMaximumSavedSearchesBytes) ok = false;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return contents;
}

// A new file of our own in the folder, renamed over `name` once it is written and synced.
bool writeFileInto(const Folder& folder, const char* name, const std::string& contents) {
    const std::string temporary = std::string(".") + name + ".new-" + std::to_string(::getpid());
    (void)::unlinkat(folder.fd(), temporary.c_str(), 0);  // a leftover of a crashed reset, or nothing
    // O_EXCL makes the call fail if the name exists, so the contents only go into a file created
    // here. The folder must be open; this function does not check that itself.
    int fd = ::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the data, so the loop goes on from `done`. Zero bytes
        // count as failure, or the loop could spin without end.
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    // Synced before the rename, so that a crash does not leave the final name on a half-written
    // file. The rename replaces an old file in one step.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first in the expression so that it runs even after a failed write; the other
    // way round the descriptor would leak.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat(folder.fd(), temporary.c_str(), folder.fd(), name) == 0;
    if (!ok) (void)::unlinkat(folder.fd(), temporary.c_str(), 0);
    return ok;
}

// Makes `name` a folder of `parent`: anything else in its place (a file, a link) goes first.
Folder ensureFolder(const Folder& parent, const char* name) {
    if (!parent.isOpen()) return Folder();
    char kind = entryKind(parent, name);
    if (kind != 'd') {
        if (kind != 0) (void)::unlinkat(parent.fd(), name, 0);
        // EEXIST is accepted because the folder may have appeared in between. If a file or link
        // holds the name instead, child() refuses it and the caller gets a closed Folder.
        if (::mkdirat(parent.fd(), name, 0755) != 0 && errno != EEXIST) return Folder();
    }
    return parent.child(name);
}

void resetSavedPhotoSearches(const Folder& support) {
    // The old searches go first, so a device without a provisioned copy ends up with none instead
    // of keeping a visitor's.
    removeFile(support.child(kSavedSearchesFolder), kSavedSearchesFile);
    std::optional<std::string> retail = readSmallFile(support.child(kRetailFolderName), kSavedSearchesFile);
    if (!retail) return;
    Folder searches = ensureFolder(support, kSavedSearchesFolder);
    if (!searches.isOpen() || !writeFileInto(searches, kSavedSearchesFile, *retail))
        _KRXLog(5, kKRXSystemLog, "RETAIL: Could not copy the demo's saved photo searches");
}

pf::Value internetPhotoAccounts() {
    std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("InternetPhotoAccounts", "plist");
    // Falls back to an empty dictionary, so callers can look up keys without a check and find
    // nothing.
    if (path.empty()) return pf::Value::dictionary();
    pf::Value resource = pf::propertyListWithContentsOfFile(path);
    return resource.isDictionary() ? resource : pf::Value::dictionary();
}

// Makes the Flickr accounts match the wanted names: missing ones are created and managed, others
// removed. Empty and non-string names are ignored and duplicates merge in the set. With A and B
// present and B and C wanted, C is added and A goes. If no usable name is given, every Flickr
// account is removed.
void resetPhotoSharingAccounts(const pf::Value& wanted) {
    std::set<std::string> names;
    for (const pf::Value& name : wanted.arrayValue())
        if (name.isString() && !name.stringValue().empty()) names.insert(name.stringValue());
    auto accounts = GXAccountManager::sharedInstance();
    pf::Ref<GXAccountType> flickr = GXAccountType::flickr();
    for (const std::string& name : names) {
        if (accounts->accountWithNameOfType(name, flickr.get())) continue;
        if (pf::Ref<GXAccount> account = accounts->accountWithNameOfTypeCreate(name, flickr.get(), true))
            accounts->manageAccount(account.get());
    }
    for (const pf::Ref<GXAccount>& account : accounts->accountsOfType(flickr.get()))
        if (!names.count(account->accountName())) accounts->removeAccount(account.get());
}

}  // namespace

// --- Making the manager ---------------------------------------------------------------------

void KRXRetailDemoModeManager::checkAndStart() {
    if (KRXDevice::isStoreDemoMode()) (void)sharedInstance();
}

pf::Ref<KRXRetailDemoModeManager> KRXRetailDemoModeManager::sharedInstance() {
    std::lock_guard lock(singletonLock());
    if (!singletonSlot()) singletonSlot() = pf::make<KRXRetailDemoModeManager>();
    return singletonSlot();
}

pf::Ref<KRXRetailDemoModeManager> KRXRetailDemoModeManager::singleton() {
    std::lock_guard lock(singletonLock());
    return singletonSlot();
}

void KRXRetailDemoModeManager::setSingleton(pf::Ref<KRXRetailDemoModeManager> manager) {
    // Declared outside the locked block so that the replaced manager is released after the lock is
    // given up; its destructor cancels timers and a download, which should not happen under the
    // lock.
    pf::Ref<KRXRetailDemoModeManager> old;
    {
        std::lock_guard lock(singletonLock());
        old = std::exchange(singletonSlot(), std::move(manager));
    }
}

std::string KRXRetailDemoModeManager::retailDemoCacheDir() { return cachePath() + "/" + kRetailFolderName; }

std::string KRXRetailDemoModeManager::retailDemoMoviePath() {
    return retailDemoCacheDir() + "/" + kRetailMovieName;
}

// Judges by the preference alone and does not look for the file. An unset key reads as false, so a
// demo device for which no movie was requested answers true.
bool KRXRetailDemoModeManager::retailDemoMovieDownloadComplete() {
    return KRXDevice::isStoreDemoMode() &&
           !sharedDorvanePreferences()->boolForKeyDefaultValue(kDownloadRetailDemoMovieKey, false);
}

KRXRetailDemoModeManager::KRXRetailDemoModeManager() : _bindingAdaptor(pf::make<KRXBindingAdaptor>()) {
    KRXDiskSpaceUtility::setMode(1);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRetailDemoModeManager::_nowPlayingStateChanged, GXMPStateChanged,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &KRXRetailDemoModeManager::_nowPlayingStateChanged,
                                          GXMPCurrentAssetChanged, nullptr);
    if (sharedDorvanePreferences()->boolForKeyDefaultValue(kDownloadRetailDemoMovieKey, false)) {
        // The file name of the movie depends on the store front, so the download has to wait until
        // a locale is known.
        bindStoreFrontLocaleBindingToObjectWithKeyPathOptions(*KRXStoreFront::sharedInstance(), "locale", pf::Value());
        // A store front known before the manager was made changes no more: it is taken now.
        _updateBoundStoreFrontLocale();
    }
}

KRXRetailDemoModeManager::~KRXRetailDemoModeManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _bindingAdaptor->releaseBindingAdaptor();
    if (_retailPlaybackLimitTimer) _retailPlaybackLimitTimer->invalidate();
    if (_retryTimer) _retryTimer->invalidate();
    // The timers and the download would otherwise go on working for a manager that no longer
    // exists.
    if (_retailMovieDownload) _retailMovieDownload->cancel();
}

// --- The attract-loop movie ------------------------------------------------------------------

void KRXRetailDemoModeManager::bindStoreFrontLocaleBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                                                   const std::string& keyPath,
                                                                                   const pf::Value& options) {
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    _bindingAdaptor->establishBinding(StoreFrontLocaleBinding, object, keyPath, options, [weakThis] {
        if (auto manager = weakThis.strongRef()) manager->_updateBoundStoreFrontLocale();
    });
    _boundToStoreFrontLocale = true;
}

void KRXRetailDemoModeManager::_updateBoundStoreFrontLocale() {
    // While no locale is known the binding stays and a later change calls again. The first known
    // locale starts the download and ends the binding, so later store-front changes do not start
    // another.
    if (_bindingAdaptor->valueForBinding(StoreFrontLocaleBinding).isNull()) return;
    _downloadRetailDemoMovie();
    _bindingAdaptor->unbind(StoreFrontLocaleBinding);
    _boundToStoreFrontLocale = false;
}

pf::URL KRXRetailDemoModeManager::_retailDemoMovieURL() const {
    auto preferences = sharedDorvanePreferences();
    // A configured URL wins over the built one and is used as it stands, without locale or
    // language.
    if (std::optional<std::string> configured = preferences->stringForKey(kRetailDemoMovieURLKey))
        return pf::URL::URLWithString(*configured);
    pf::Value base = pf::PreferenceStore::sharedInstance()->copyAppValue(pf::services::kRetailDemoMovieBaseURL,
                                                                        pf::services::kDomain);
    pf::Ref<KRXStoreFrontLocale> locale = KRXStoreFront::sharedInstance()->locale();
    // Without a base or a locale no name can be built, and the null URL is returned.
    if (!base.isString() || base.stringValue().empty() || !locale) return {};
    // The store's locale identifier ("143441-1,29") and the language name a file of the folder;
    // anything else in them is escaped so that they stay one name.
    std::string name = preferences->boolForKeyDefaultValue(kInRetailChannelDemoModeKey, false) ? "channel" : "retail";
    name += "_" + pf::URL::percentEncode(locale->uniqueIdentifier(), ",");
    name += "_" + pf::URL::percentEncode(pf::systemLanguage()) + ".mov";
    // The base is joined without a separator, so it must bring its own final slash. Identifier
    // "143441-1,29" and language "en" give the name "retail_143441-1,29_en.mov", or "channel_..."
    // in channel mode.
    return pf::URL::URLWithString(base.stringValue() + name);
}

void KRXRetailDemoModeManager::_downloadRetailDemoMovie() {
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        pf::Ref<KRXRetailDemoModeManager> self = weakThis.strongRef();
        // Only one download runs at a time; the retry timer and the locale binding can both lead
        // here.
        if (!self || self->_retailMovieDownload) return;
        const std::string folder = retailDemoCacheDir();
        pf::Ref<pf::Error> error;
        if (!pf::fileExists(folder) && !pf::createDirectory(folder, true, &error, 0700)) {
            _KRXLog(3, kKRXSystemLog, "RETAIL: Failed to create cache folder %@: %@.", folder, error);
            self->_retryMovieDownloadLater();
        }
        pf::URL url = self->_retailDemoMovieURL();
        pf::Ref<pf::Error> refused;
        auto download = KRXRetailMovieDownload::downloadWithURLDestinationDelegate(
            url, retailDemoMoviePath(), pf::IWeak<KRXRetailMovieDownloadDelegate>(self.get()), &refused);
        if (!download) {
            _KRXLog(3, kKRXSystemLog, "RETAIL: Failed to create download for retail movie");
            _KRXLog(5, kKRXSystemLog, "RETAIL: %@: %@", loggableURL(url), refused);
            self->_retryMovieDownloadLater();
            return;
        }
        _KRXLog(5, kKRXSystemLog, "RETAIL: Downloading the retail movie from %@", loggableURL(url));
        // Held before start(), because the delegate methods ignore a download that is not the held
        // one, and a result could arrive early.
        self->_retailMovieDownload = download;
        download->start();
    });
}

void KRXRetailDemoModeManager::downloadDidFinish(KRXRetailMovieDownload& download) {
    // A late report from a download that was replaced or dropped must not clear the preference.
    if (&download != _retailMovieDownload.get()) return;
    // Letting go may free the object behind `download`, so nothing after this line uses it.
    _retailMovieDownload = nullptr;
    sharedDorvanePreferences()->setBoolForKey(false, kDownloadRetailDemoMovieKey);
}

void KRXRetailDemoModeManager::downloadDidFailWithError(KRXRetailMovieDownload& download,
                                                        const pf::Ref<pf::Error>& error) {
    if (&download != _retailMovieDownload.get()) return;
    // The error goes without its user info, which may name the URL with its query.
    pf::Ref<pf::Error> shown = error ? pf::Error::withDescription(error->domain(), error->code(), error->localizedDescription())
                                     : nullptr;
    _KRXLog(3, kKRXSystemLog, "RETAIL: Retail movie download failed with error: %@.", shown);
    // Cleared before the retry is planned, since a held download would make the next attempt
    // return at once.
    _retailMovieDownload = nullptr;
    _retryMovieDownloadLater();
}

void KRXRetailDemoModeManager::_retryMovieDownloadLater() {
    // The flag is set once and stays set, so a manager makes one retry in its life. After a second
    // failure the preference is still true, and the next manager made tries again.
    if (_retryOccurred) return;
    _retryOccurred = true;
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    _retryTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kRetryDelay, false, [weakThis](pf::Timer*) {
        if (auto manager = weakThis.strongRef()) {
            // A fired one-shot timer is of no more use, so it is dropped before the new attempt.
            manager->_retryTimer = nullptr;
            manager->_downloadRetailDemoMovie();
        }
    });
}

// --- The playback limit ----------------------------------------------------------------------

void KRXRetailDemoModeManager::_nowPlayingStateChanged(pf::Notification*) {
    if (KRXIsMainThread()) return _handlePlayerState();
    // The timer lives on the main loop; the state is read again there.
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto manager = weakThis.strongRef()) manager->_handlePlayerState();
    });
}

void KRXRetailDemoModeManager::_handlePlayerState() {
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr;
    // A missing player manager or player counts as stopped, which also ends a running limit.
    const int32_t state = player ? player->playerState() : kGXMediaPlayerStateStopped;
    if (state == kGXMediaPlayerStateStopped) {
        _hasStartedPlaying = false;
        _stopPlaybackLimitTimer();
        return;
    }
    // Pausing leaves both the flag and the timer alone. Play, pause, play is one session, and its
    // limit runs from the first play; only a stop lets a new limit begin.
    if (state != kGXMediaPlayerStatePlaying || _hasStartedPlaying) return;
    _hasStartedPlaying = true;
    pf::IRef<GXMediaAsset> media = player->media();
    auto* video = media ? dynamic_cast<KRXVideoAsset*>(media.get()) : nullptr;
    pf::Ref<GXMerchant> duzuraz = GXMerchant::carrow();
    // What is playing when the session starts decides whether it is limited. A later asset change
    // finds _hasStartedPlaying set and starts no timer.
    if (video && duzuraz && video->channelMerchant() == duzuraz) _startPlaybackLimitTimer();
}

void KRXRetailDemoModeManager::_startPlaybackLimitTimer() {
    // Clears an earlier timer first, so two limits cannot run side by side.
    _stopPlaybackLimitTimer();
    const double limit = sharedDorvanePreferences()->doubleForKeyDefaultValue(kRetailPlaybackLimitKey, kDefaultPlaybackLimit);
    // Zero or a negative limit turns the feature off; written this way, the test also catches NaN.
    if (!(limit > 0)) return;
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    _retailPlaybackLimitTimer =
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(limit, false, [weakThis](pf::Timer* timer) {
            if (auto manager = weakThis.strongRef()) manager->_retailPlaybackLimitTimerFired(timer);
        });
}

void KRXRetailDemoModeManager::_stopPlaybackLimitTimer() {
    if (_retailPlaybackLimitTimer) _retailPlaybackLimitTimer->invalidate();
    _retailPlaybackLimitTimer = nullptr;
}

void KRXRetailDemoModeManager::_retailPlaybackLimitTimerFired(pf::Timer*) {
    // The timer has fired and is dropped before the player is stopped, since stopping may lead
    // back into _stopPlaybackLimitTimer().
    _retailPlaybackLimitTimer = nullptr;
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr)
        (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // a refusal leaves nothing to undo
}

// --- The reset -------------------------------------------------------------------------------

void KRXRetailDemoModeManager::performRetailReset() {
    // Popping controllers and clearing favourites runs a good deal of other code, which could
    // release the manager in the middle of the reset.
    pf::Ref<KRXRetailDemoModeManager> protectedThis(this);
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        if (GXController* root = stack->rootController()) stack->popToController(pf::Ref<GXController>(root));

    auto storeFront = KRXStoreFront::sharedInstance();
    // The first of movies, TV shows and music that the store front has a menu for gets the focus.
    // With none of them the focus stays where it is.
    const char* appliance = nullptr;
    if (isNonEmpty(storeFront->menuDefinitionForMediaType(GXMediaType::movie()->canonicalName())))
        appliance = kMoviesAppliance;
    else if (isNonEmpty(storeFront->menuDefinitionForMediaType(GXMediaType::TVShow()->canonicalName())))
        appliance = kTVShowsAppliance;
    else if (isNonEmpty(storeFront->menuDefinitionForMediaType(GXMediaType::song()->canonicalName())))
        appliance = kMusicAppliance;
    if (appliance)
        if (auto* menu = KRXRetailDemoMenuFocusInterface::shared()) menu->focusApplianceWithIdentifier(appliance);

    // Must come before the default playlist is stored further down, because the reset also clears
    // the slideshow playlist name.
    _resetRetailSettings();
    GXTextEntryHistory::sharedInstance()->deleteAllHistoryItemsForClients({kGXTextEntryHistoryAllClients});

    Folder support = Folder::open(ourApplicationSupportPath());
    removeFile(support.child("YouTube History"), "YouTube History.plist");

    const pf::Value resource = internetPhotoAccounts();
    resetPhotoSharingAccounts(resource["flickrAccounts"]);
    resetSavedPhotoSearches(support);
    if (resource["defaultMusicPlaylist"].isString())
        sharedDorvanePreferences()->setObjectForKey(resource["defaultMusicPlaylist"], kSlideshowPlaylistNameKey);

    // The old favourites go before the charts are read: the chains count what the list already
    // holds, and leftovers would take up the places of new entries.
    if (auto favorites = KRXFavoritesManager::sharedInstance()) favorites->removeFavorites(favorites->favorites());
    updateRetailFavorites();
}

void KRXRetailDemoModeManager::_resetRetailSettings() {
    auto preferences = sharedDorvanePreferences();
    // A null value is written for each key, which takes the preference back to its default; the
    // settings below then give some of them a fixed demo value.
    for (const char* key : kResetPreferences) preferences->setObjectForKey(pf::Value(), key);
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setUISoundsEnabled(true);
    settings->setMusicUseSoundCheck(false);
    settings->setScreenSaverAllowedOverMusic(false);
    settings->setScreenSaverTimeout(2);
    settings->setFavoritesSortMode(2);
    if (auto* defaults = KRXDefaultPhotos::shared())
        settings->setScreenSaverPhotoCollection(defaults->zeltoDefaultPhotosCollection(2));
    settings->setSleepTimeout(-1);
    if (GXSayline* sayline = GXSayline::shared(); sayline && sayline->enabled()) sayline->setEnabled(false);
}

// --- Favourites from the charts --------------------------------------------------------------

void KRXRetailDemoModeManager::updateRetailFavorites() {
    // Both calls only start a chain and return; the favourites appear later, as the pages arrive.
    // The chains keep separate candidate lists, so their answers may interleave.
    _updatePodcastFavorites();
    _updateTVShowFavorites();
}

// Loads a page and passes it to the member function `ready`. When no document can be made, `ready`
// runs at once, before this function returns, with an empty one, so it has to cope with a page
// that has no content.
void KRXRetailDemoModeManager::_loadDocument(const std::string& url,
                                             void (KRXRetailDemoModeManager::*ready)(KRXURLDocument&)) {
    pf::URL location = pf::URL::URLWithString(url);
    auto document = location.isNull()
                        ? nullptr
                        : KRXURLDocument::documentWithRequestPropertiesForMerchant(
                              pf::make<QVURLRequestProperties>(location), GXMerchant::lmrs());
    if (!document) {
        // A page that cannot be asked for ends its chain as a missing one does.
        auto empty = pf::make<KRXURLDocument>(nullptr);
        (this->*ready)(*empty);
        return;
    }
    // The candidates lists belong to the main thread, so every page completes there.
    document->setShouldCompleteOnMainThread(true);
    document->setBehaviors({});
    pf::Weak<KRXRetailDemoModeManager> weakThis(this);
    pf::Weak<KRXURLDocument> weakDocument(document);
    // Counted up before the load and down in its block, ahead of `ready`, which may itself start
    // the next page and count up again.
    ++_chartPagesLoading;
    document->loadWithReponseBlock([weakThis, weakDocument, ready] {
        auto manager = weakThis.strongRef();
        if (!manager) return;
        --manager->_chartPagesLoading;
        // If the document is gone by now, `ready` is not called and the chain stops here.
        if (auto loaded = weakDocument.strongRef()) (manager.get()->*ready)(*loaded);
    });
}

void KRXRetailDemoModeManager::_loadChart(const char* mediaTypeName, const char* chartName,
                                          void (KRXRetailDemoModeManager::*ready)(KRXURLDocument&)) {
    // Looks through the media type's menu for the entry with the chart's canonical name; the first
    // match decides. Without a match, or with one that has no URL string, nothing is loaded and
    // `ready` is not called, so the chain does not begin.
    const pf::Value definition = KRXStoreFront::sharedInstance()->menuDefinitionForMediaType(mediaTypeName);
    for (const pf::Value& item : definition["items"].arrayValue()) {
        if (!item.isDictionary() || item["canonical-name"] != pf::Value(chartName)) continue;
        if (item["url"].isString()) _loadDocument(item["url"].stringValue(), ready);
        return;
    }
}

// The chart's second section; its items at the even places are the candidates.
static std::optional<std::vector<pf::Value>> candidatesOfChart(KRXURLDocument& document) {
    const pf::Value sections = document.propertyList()["items"];
    // None means that the page is no chart, which keeps the chain from starting; an empty list
    // means a chart without entries.
    if (!sections.isArray() || sections.count() < 2) return std::nullopt;
    std::vector<pf::Value> candidates;
    const pf::Value items = sections[1]["items"];
    // Every other item is taken: of five items, those at places 0, 2 and 4.
    for (size_t i = 0; i < items.count(); i += 2) candidates.push_back(items[i]);
    return candidates;
}

// The first candidate's page, taken off the list ("" when it names none, which ends the chain).
static std::string takeCandidateURL(std::vector<pf::Value>& candidates) {
    // The list must not be empty; both callers check that first. Taking the entry off before its
    // page loads means a failed page is not asked for twice.
    const pf::Value candidate = candidates.front();
    candidates.erase(candidates.begin());
    return candidate["url"].isString() ? candidate["url"].stringValue() : std::string();
}

static pf::Value firstItemOfPage(KRXURLDocument& document) {
    const pf::Value items = document.propertyList()["items"];
    return items.isArray() && items.count() > 0 && items[0].isDictionary() ? items[0] : pf::Value();
}

static bool addStoreFavorite(const pf::Value& item) {
    // Finds the favourite for the feed item or makes it, so an item that is already a favourite
    // yields the existing record. False means that none could be made.
    auto favorite = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(item, true);
    if (!favorite) return false;
    favorite->save();
    return true;
}

static size_t favoriteCount(int64_t itemType) {
    auto favorites = KRXFavoritesManager::sharedInstance();
    return favorites ? favorites->favoritesForType(itemType).size() : 0;
}

void KRXRetailDemoModeManager::_updatePodcastFavorites() {
    // The count belongs to one run of the chain; left over from an earlier reset it would end the
    // new one too early.
    _podcastFavoritesAdded = 0;
    _loadChart(GXMediaType::podcast()->canonicalName().c_str(), "top-podcasts",
               &KRXRetailDemoModeManager::_topPodcastsReady);
}

void KRXRetailDemoModeManager::_topPodcastsReady(KRXURLDocument& document) {
    _topPodcastsFavCandidates = candidatesOfChart(document);
    if (_topPodcastsFavCandidates) _fetchNextPodcastFav();
}

void KRXRetailDemoModeManager::_fetchNextPodcastFav() {
    if (!_topPodcastsFavCandidates || _topPodcastsFavCandidates->empty()) return;
    _loadDocument(takeCandidateURL(*_topPodcastsFavCandidates), &KRXRetailDemoModeManager::_podcastReady);
}

void KRXRetailDemoModeManager::_podcastReady(KRXURLDocument& document) {
    const pf::Value item = firstItemOfPage(document);
    if (item.isNull()) {
        // A page without a usable first item ends the chain, and the remaining candidates are
        // dropped.
        _topPodcastsFavCandidates.reset();
        return;
    }
    // The rank is tested first, so a skipped podcast is not even looked up, which could create it.
    // Only a favourite that was really saved counts.
    if (item["rating"]["rank"].intValue() != kSkippedPodcastRank && addStoreFavorite(item)) ++_podcastFavoritesAdded;
    // A podcast saved as a favourite becomes a subscription of the podcast list, not an entry of
    // the favourites list, so the ones this chain saved are counted beside the list's.
    if (favoriteCount(kPodcastItemType) + _podcastFavoritesAdded >= kFavoritesPerKind || !_topPodcastsFavCandidates ||
        _topPodcastsFavCandidates->empty()) {
        _topPodcastsFavCandidates.reset();
        return;
    }
    _fetchNextPodcastFav();
}

void KRXRetailDemoModeManager::_updateTVShowFavorites() {
    _loadChart(GXMediaType::TVShow()->canonicalName().c_str(), "top-tv-shows",
               &KRXRetailDemoModeManager::_topTVShowsReady);
}

void KRXRetailDemoModeManager::_topTVShowsReady(KRXURLDocument& document) {
    _topShowsFavCandidates = candidatesOfChart(document);
    // Without a chart the marking step is skipped too, as it hangs on the end of the chain.
    if (_topShowsFavCandidates) _fetchNextTVShowFav();
}

void KRXRetailDemoModeManager::_fetchNextTVShowFav() {
    // The one exit of the TV chain: an empty or dropped list leads to the marking step, which
    // therefore runs after the last show was added. _tvShowReady() drops the list and calls this
    // to finish.
    if (!_topShowsFavCandidates || _topShowsFavCandidates->empty()) {
        _topShowsFavCandidates.reset();
        _markLatestEpisodesOfTVShowFavorites();
        return;
    }
    _loadDocument(takeCandidateURL(*_topShowsFavCandidates), &KRXRetailDemoModeManager::_tvShowReady);
}

void KRXRetailDemoModeManager::_tvShowReady(KRXURLDocument& document) {
    const pf::Value item = firstItemOfPage(document);
    if (item.isNull()) {
        // The chain ends with what it added; those still get their watched state.
        _topShowsFavCandidates.reset();
        _fetchNextTVShowFav();
        return;
    }
    const pf::Value& rank = item["rating"]["rank"];
    // A missing or non-numeric rank counts as 0 and lets the show in. Rank 500 is still taken, 501
    // is not; the chain goes on either way.
    if ((rank.isNumber() ? rank.intValue() : 0) <= kHighestTVShowRank) addStoreFavorite(item);
    if (favoriteCount(kTVShowItemType) == kFavoritesPerKind || !_topShowsFavCandidates ||
        _topShowsFavCandidates->empty())
        _topShowsFavCandidates.reset();
    _fetchNextTVShowFav();
}

void KRXRetailDemoModeManager::_markLatestEpisodesOfTVShowFavorites() {
    auto favorites = KRXFavoritesManager::sharedInstance();
    if (!favorites) return;
    std::vector<pf::Ref<KRXStoreFavorite>> shows = favorites->orderedFavoritesForType(kTVShowItemType);
    // Groups the many mark changes into one update. The commit at the end has to be reached, so do
    // not return early from the loops between.
    KRXMusicStoreShowInfo::beginBulkUpdate();
    // Shows beyond the table's nine places keep their state, and a shorter list uses only the
    // first entries.
    const size_t count = std::min(shows.size(), std::size(kUnwatchedEpisodes));
    for (size_t place = 0; place < count; ++place) {
        const auto& episodes = shows[place]->episodeBlueDotParametersForLatestSeason();
        int unwatched = kUnwatchedEpisodes[place];
        // Runs from the end of the list, because the last episodes are the ones to stay unwatched.
        // The first show's entry is 3: of ten episodes the last three are marked unwatched and the
        // seven before them watched.
        for (auto it = episodes.rbegin(); it != episodes.rend(); ++it) {
            auto episode = pf::dynamicCast<KRXEpisodeBlueDotParameters>(*it);
            if (!episode) continue;
            auto info = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(
                episode->itemID(), episode->mediaType(), true);
            // An episode without a record is passed over without using up one of the unwatched
            // places, so the next earlier one takes it.
            if (!info) continue;
            if (unwatched > 0) {
                info->markAsUnwatched();
                --unwatched;
            } else {
                info->markAsWatched();
            }
        }
    }
    KRXMusicStoreShowInfo::commitBulkUpdate(nullptr);
}
