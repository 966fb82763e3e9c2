/*
 * Keeps the account's settings in memory under _mutex and mirrors them to a file that other
 * processes use too. A setter that persists changes its field, releases the lock and then writes.
 * File reads and writes go through one serial queue, and callers wait for them only for a limited
 * time. After a write a system notification makes other processes read the file again and tell
 * their own observers if a setting differs. Between beginIgnoringChanges() and
 * endIgnoringChanges() writes are held back and gathered into one.
 */
#include "UniversalQueuemark/QMKSettingsStore.h"

#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Thread.h"
#include "platform/store/QVAccountStore.h"

#include <chrono>
#include <condition_variable>

#include <unistd.h>

namespace {

// How long a caller is held by a read of the file.
constexpr auto kDiskWait = std::chrono::seconds(5);
// How long the blocking synchronisation waits for the service.
constexpr auto kSynchronizeWait = std::chrono::seconds(60);

// Bounded waits for work handed to another queue: the result arrives once, maybe after the
// waiter gave up.
template <typename T> struct Handoff {
    // Waiter and worker share this through a shared_ptr, so a late result still has somewhere to
    // go. The value may be read without the lock only after wait() returned true, since the single
    // deliver() is over by then.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    T value{};
    void deliver(T result) {
        std::lock_guard lock(mutex);
        value = std::move(result);
        finished = true;
        done.notify_all();
    }
    template <typename Duration> bool wait(Duration duration) {
        std::unique_lock lock(mutex);
        // The predicate also covers a result delivered before the wait began.
        return done.wait_for(lock, duration, [&] { return finished; });
    }
};

bool boolIn(const pf::Value& value, bool fallback) { return value.isNull() ? fallback : value.boolValue(fallback); }

std::optional<pf::Date> dateIn(const pf::Value& value) {
    return value.isDate() ? std::optional<pf::Date>(value.dateValue()) : std::nullopt;
}

}  // namespace

pf::Ref<QMKSettingsStore> QMKSettingsStore::sharedSettings() {
    // Built on first use and kept until the process ends; the first caller also waits for the
    // first read of the file.
    static const pf::Ref<QMKSettingsStore>& shared = pf::neverDestroyed(pf::make<QMKSettingsStore>(true));
    return shared;
}

pf::Ref<QMKSettingsStore> QMKSettingsStore::makeForTesting() { return pf::make<QMKSettingsStore>(false); }

QMKSettingsStore::QMKSettingsStore(bool observe) : _readWriteQueue(pf::DispatchQueue::serial("QMKSettingsQueueRW")) {
    QMKLog("QMKSettingsStore - init");
    // The fields are loaded before observers are added, so a notification finds a filled store.
    refresh();
    if (!observe) return;
    startObservingOtherProcesses();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &QMKSettingsStore::_accountStoreChangedNotification, QVAccountStoreChangedNotification,
        QVAccountStore::defaultStore().get());
}

QMKSettingsStore::~QMKSettingsStore() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_notifications && _notificationToken) _notifications->removeObserver(_notificationToken);
}

void QMKSettingsStore::startObservingOtherProcesses() {
    // The notifications arrive on the run loop they were set up on: the main one.
    pf::Weak<QMKSettingsStore> weak(this);
    auto observe = [weak] {
        auto self = weak.strongRef();
        // Off the main thread this runs later, when the store may already be gone. The weak
        // reference also keeps the observer from holding the store alive.
        if (!self) return;
        self->_notifications = pf::SystemNotifications::create();
        if (!self->_notifications) return;
        self->_notificationToken = self->_notifications->addObserverForName(
            kQMKSettingsDidChangeSystemNotification, [weak](const std::string&) {
                if (auto store = weak.strongRef()) store->_settingsDidChangeElsewhere();
            });
    };
    if (pf::Thread::isMainThread())
        observe();
    else
        pf::RunLoop::performOnMainThread(observe);
}

std::string QMKSettingsStore::_supportPath() { return QMKSupportDirectoryPath() + "/settings.plist"; }

// The lock ends before the write because _writeToDisk() takes the same non-recursive mutex to copy
// the fields. A setter can hold its caller for about 10 seconds at worst: 5 for the comparing read
// and 5 for the write.
template <typename Change> void QMKSettingsStore::change(Change change) {
    {
        std::lock_guard lock(_mutex);
        change(_fields);
    }
    _writeToDisk();
}

bool QMKSettingsStore::privateModeEnabled() const {
    std::lock_guard lock(_mutex);
    return _fields.privateModeEnabled;
}
void QMKSettingsStore::setPrivateModeEnabled(bool enabled) {
    change([&](Fields& f) { f.privateModeEnabled = enabled; });
}
bool QMKSettingsStore::sportsScoreSpoilersAllowed() const {
    std::lock_guard lock(_mutex);
    return _fields.sportsScoreSpoilersAllowed;
}
void QMKSettingsStore::setSportsScoreSpoilersAllowed(bool allowed) {
    change([&](Fields& f) { f.sportsScoreSpoilersAllowed = allowed; });
}
std::optional<std::string> QMKSettingsStore::pushToken() const {
    std::lock_guard lock(_mutex);
    return _fields.pushToken;
}
void QMKSettingsStore::setPushToken(std::optional<std::string> token) {
    {
        std::lock_guard lock(_mutex);
        // An unchanged token returns before any disk work.
        if (_fields.pushToken == token) return;
        _fields.pushToken = std::move(token);
    }
    _writeToDisk();
}
std::optional<pf::Date> QMKSettingsStore::lastSyncDate() const {
    std::lock_guard lock(_mutex);
    return _fields.lastSyncDate;
}
void QMKSettingsStore::setLastSyncDate(std::optional<pf::Date> date) {
    change([&](Fields& f) { f.lastSyncDate = date; });
}
std::optional<pf::Date> QMKSettingsStore::lastSyncToCloudDate() const {
    std::lock_guard lock(_mutex);
    return _fields.lastSyncToCloudDate;
}
void QMKSettingsStore::setLastSyncToCloudDate(std::optional<pf::Date> date) {
    change([&](Fields& f) { f.lastSyncToCloudDate = date; });
}
bool QMKSettingsStore::optedIn() const {
    std::lock_guard lock(_mutex);
    return _fields.optedIn;
}
void QMKSettingsStore::setOptedIn(bool optedIn) {
    change([&](Fields& f) { f.optedIn = optedIn; });
}
std::optional<bool> QMKSettingsStore::optedInVal() const {
    std::lock_guard lock(_mutex);
    return _fields.optedInVal;
}
void QMKSettingsStore::setOptedInVal(std::optional<bool> value) {
    std::lock_guard lock(_mutex);
    // Changes memory only: the file is not written from this field, and the next read replaces it
    // with what "OptedIn" says.
    _fields.optedInVal = value;
}
bool QMKSettingsStore::migratedVelorn() const {
    std::lock_guard lock(_mutex);
    return _fields.migratedVelorn;
}
void QMKSettingsStore::setMigratedVelorn(bool migrated) {
    change([&](Fields& f) { f.migratedVelorn = migrated; });
}
bool QMKSettingsStore::migratedMarvesh() const {
    std::lock_guard lock(_mutex);
    return _fields.migratedMarvesh;
}
void QMKSettingsStore::setMigratedMarvesh(bool migrated) {
    change([&](Fields& f) { f.migratedMarvesh = migrated; });
}

pf::Value QMKSettingsStore::_dictionaryRepresentation() const {
    // Called before the lock is taken, since it locks the same mutex itself.
    pf::Value d = _dictionaryRepresentationDataOnly();
    std::lock_guard lock(_mutex);
    if (_fields.lastSyncDate) d.setObjectForKey(*_fields.lastSyncDate, "LastSyncDate");
    if (_fields.lastSyncToCloudDate) d.setObjectForKey(*_fields.lastSyncToCloudDate, "LastSyncToCloudDate");
    return d;
}

pf::Value QMKSettingsStore::_dictionaryRepresentationDataOnly() const {
    std::lock_guard lock(_mutex);
    // The sync dates are left out so that _settingsDidChangeElsewhere() compares settings alone: a
    // sync elsewhere that moved only its date posts no local notification.
    pf::Value d = pf::Value::dictionary({
        {"PrivateModeEnabled", _fields.privateModeEnabled},
        {"SportsScoreSpoilersAllowed", _fields.sportsScoreSpoilersAllowed},
        {"SynchronizedSettings", pf::Value::dictionary({{"OptedIn", _fields.optedIn},
                                                        {"MigratedVelorn", _fields.migratedVelorn},
                                                        {"MigratedMarvesh", _fields.migratedMarvesh}})},
    });
    if (_fields.accountID) d.setObjectForKey(*_fields.accountID, "DSID");
    if (_fields.pushToken) d.setObjectForKey(*_fields.pushToken, "PushToken");
    return d;
}

std::string QMKSettingsStore::description() const {
    // The account and the push token stay out of log lines.
    pf::Value d = _dictionaryRepresentation();
    if (d.containsKey("DSID")) d.setObjectForKey("<redacted>", "DSID");
    if (d.containsKey("PushToken")) d.setObjectForKey("<redacted>", "PushToken");
    return d.description();
}

QMKSettingsStore::OnDisk QMKSettingsStore::_dictionaryOnDisk() const {
    auto handoff = std::make_shared<Handoff<pf::Value>>();
    // The queued read holds the handoff, not the store, so it can finish after the caller gave up.
    // It runs after writes queued earlier. Do not call this method on that queue: the wait would
    // hold up the very read it waits for.
    _readWriteQueue->async([handoff] {
        pf::Value dictionary;
        // A missing or empty file gives a null dictionary that still counts as finished, unlike a
        // timeout.
        if (auto bytes = pf::readFile(_supportPath()); bytes && !bytes->empty())
            dictionary = pf::KeyedUnarchiver::unarchiveDictionaryWithData(*bytes);
        handoff->deliver(std::move(dictionary));
    });
    OnDisk result;
    result.finished = handoff->wait(kDiskWait);
    if (result.finished) result.dictionary = handoff->value;
    return result;
}

void QMKSettingsStore::refresh() {
    // While changes are being ignored the fields may hold values not yet written, which a read
    // would overwrite.
    if (_ignoreChangesCount.load() >= 1) return;
    _readFromDisk();
}

void QMKSettingsStore::_readFromDisk() {
    OnDisk onDisk = _dictionaryOnDisk();
    // A read that did not end in time says nothing of the file: the fields stay as they are, so
    // the next write does not put defaults over the user's settings.
    if (!onDisk.finished) {
        QMKLog("QMKSettingsStore - Reading the store timed out");
        return;
    }
    const pf::Value& stored = onDisk.dictionary["DSID"];
    std::optional<std::string> storedID = stored.isString() ? std::optional<std::string>(stored.stringValue()) : std::nullopt;
    std::optional<std::string> current = QMKUserEnvironment::currentDSID();
    pf::Value d = onDisk.dictionary;
    // The file counts only for the account it names. With "A" stored and "B" current, the fields
    // take their defaults and the file is removed. With "A" stored and nobody signed in, the
    // fields are reset but this read leaves the file in place.
    if (storedID != current) {
        d = pf::Value::dictionary();
        if (storedID && current) {
            QMKLog("QMKSettingsStore: account persisted does not match, resetting store");
            (void)pf::removeItem(_supportPath());  // a file already gone is as good
        }
    }
    const pf::Value& s = d["SynchronizedSettings"];
    const pf::Value& optedIn = s["OptedIn"];
    // Taken only after the disk work, so that getters are not held up by it, and kept to the end
    // so that a copy of the settings cannot mix old and new fields.
    std::lock_guard lock(_mutex);
    _fields.privateModeEnabled = boolIn(d["PrivateModeEnabled"], false);
    _fields.sportsScoreSpoilersAllowed = boolIn(d["SportsScoreSpoilersAllowed"], true);
    _fields.lastSyncDate = dateIn(d["LastSyncDate"]);
    _fields.lastSyncToCloudDate = dateIn(d["LastSyncToCloudDate"]);
    // The current account, not the stored one, so the next write marks the file with it.
    _fields.accountID = current;
    _fields.pushToken = d["PushToken"].isString() ? std::optional<std::string>(d["PushToken"].stringValue()) : std::nullopt;
    _fields.optedIn = boolIn(optedIn, false);
    // Keeps apart what optedIn merges: a missing "OptedIn" is none here and false there.
    _fields.optedInVal = optedIn.isNull() ? std::nullopt : std::optional<bool>(optedIn.boolValue());
    _fields.migratedVelorn = boolIn(s["MigratedVelorn"], false);
    _fields.migratedMarvesh = boolIn(s["MigratedMarvesh"], false);
}

void QMKSettingsStore::_writeToDisk() {
    // Only noted for now; the endIgnoringChanges() that brings the count to 0 does the write.
    if (_ignoreChangesCount.load() >= 1) {
        _hasOutstandingChanges.store(true);
        return;
    }
    pf::Value dictionary = _dictionaryRepresentation();
    OnDisk onDisk = _dictionaryOnDisk();
    // An equal file saves the write and the notification to other processes. After a read that
    // timed out nothing can be compared, so the write goes ahead.
    if (onDisk.finished && onDisk.dictionary == dictionary) {
        QMKLog("QMKSettingsStore - Skipping write, dictionaries are the same");
        return;
    }
    auto handoff = std::make_shared<Handoff<bool>>();
    pf::Ref<QMKSettingsStore> protectedThis(this);  // the write finishes even if the caller left
    // Writes the copy taken above, not the fields as they are by then; the serial queue keeps
    // writes in the order they were queued.
    _readWriteQueue->async([protectedThis, dictionary, handoff] {
        (void)pf::createPrivateDirectory(QMKSupportDirectoryPath());  // a failure shows in the write
        auto data = pf::KeyedArchiver::archivedDataWithRootDictionary(dictionary);
        bool wrote = data && pf::writeFileAtomically(_supportPath(), *data, nullptr, 0600);
        QMKLog("QMKSettingsStore - Wrote store %d", wrote ? 1 : 0);
        handoff->deliver(wrote);
        // Moved off the read-write queue because _readFromDisk() waits for that queue and would
        // hold itself up here until its timeout.
        pf::DispatchQueue::global()->async([protectedThis, wrote] {
            // After a failed write the fields go back to what the file holds. After a good one
            // they already hold it, and reading again could undo a setter that ran meanwhile.
            if (!wrote) protectedThis->_readFromDisk();
            // The process ID is stored before the notification is posted, so that a receiver can
            // tell its own writes from those of others.
            if (!pf::SystemNotifications::setStateForName(kQMKSettingsDidChangeSystemNotification,
                                                          uint64_t(int64_t(getpid()))) ||
                !pf::SystemNotifications::postNotificationName(kQMKSettingsDidChangeSystemNotification))
                QMKLog("QMKSettingsStore - Could not tell the other processes");
        });
    });
    (void)handoff->wait(kDiskWait);  // the caller goes on either way; the write still ends
}

void QMKSettingsStore::_settingsDidChangeElsewhere() {
    // The state names the process that announced a write last; this store's own needs no reading
    // back.
    if (int64_t(pf::SystemNotifications::stateForName(kQMKSettingsDidChangeSystemNotification)) == int64_t(getpid())) return;
    QMKLog("QMKSettingsStore - Received didChange notification");
    // A notification says only that something was written, so the settings are compared before and
    // after the refresh.
    pf::Value before = _dictionaryRepresentationDataOnly();
    refresh();
    if (before == _dictionaryRepresentationDataOnly()) return;
    QMKLog("QMKSettingsStore - Firing local notification");
    pf::Ref<QMKSettingsStore> protectedThis(this);
    pf::RunLoop::performOnMainThread([protectedThis] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(QMKSettingsDidChangeNotification,
                                                                            protectedThis.get());
    });
}

void QMKSettingsStore::_accountStoreChangedNotification(pf::Notification*) {
    std::optional<std::string> current = QMKUserEnvironment::currentDSID();
    bool changed = false;
    {
        std::lock_guard lock(_mutex);
        // Signing out leaves no current identifier and is passed over here. For another account
        // refresh() finds the old identifier in the file and resets the store.
        changed = current && current != _fields.accountID;
    }
    if (!changed) return;
    QMKLog("QMKSettingsStore - DSID changed");
    refresh();
}

void QMKSettingsStore::beginIgnoringChanges() {
    // Calls nest, and fetch_add() gives the count before the step, so only the outermost one logs.
    // Each call needs its own endIgnoringChanges(), or writes and refreshes stay held back.
    if (_ignoreChangesCount.fetch_add(1) == 0) QMKLog("QMKSettingsStore: Begin ignoring changes...");
}

void QMKSettingsStore::endIgnoringChanges() {
    // One read-modify-write, never below zero: two threads ending at once cannot both see 1.
    int32_t count = _ignoreChangesCount.load();
    // A failed exchange reloads count, and the test is made again. Afterwards count is the value
    // before the step: from 2 the count drops to 1 and the method returns below, from 1 it drops
    // to 0 and the changes are committed.
    do {
        if (count < 1) return;
    } while (!_ignoreChangesCount.compare_exchange_weak(count, count - 1));
    if (count != 1) return;
    QMKLog("QMKSettingsStore: End ignoring changes");
    // The exchange clears the flag as it reads it, so one set of changes is committed once, and
    // nothing is written if no setter asked for it.
    if (_hasOutstandingChanges.exchange(false)) {
        QMKLog("QMKSettingsStore: Committing change.");
        _writeToDisk();
    }
}

void QMKSettingsStore::synchronizeCompletion(SynchronizeDirection direction, std::function<void(bool)> completion) {
    if (direction == SynchronizeDirection::ToCloud)
        QMKSettingsCloudUtilities::updateCloudStoreWithCompletion(std::move(completion));
    else
        QMKSettingsCloudUtilities::updateLocalStoreWithCompletion(std::move(completion));
}

bool QMKSettingsStore::synchronize(SynchronizeDirection direction) {
    // For a push the wait could not succeed there: its completion arrives on the main queue, which
    // the wait would block.
    if (pf::Thread::isMainThread())
        throw QMKException("QMKSettingsStoreException", "don't call synchronize: on main thread!");
    auto handoff = std::make_shared<Handoff<bool>>();
    synchronizeCompletion(direction, [handoff](bool success) { handoff->deliver(success); });
    // A timeout ends only the wait. The request goes on, and a pull that succeeds later still
    // updates the store.
    if (!handoff->wait(kSynchronizeWait)) {
        QMKLog("QMKSettingsStore - Synchronize timed out");
        return false;
    }
    return handoff->value;
}
