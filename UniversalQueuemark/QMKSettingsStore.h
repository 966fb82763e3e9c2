#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class DispatchQueue;
class Notification;
class SystemNotifications;
}  // namespace pf

inline constexpr const char* QMKSettingsDidChangeNotification = "QMKSettingsDidChangeNotification";
inline constexpr const char* kQMKSettingsDidChangeSystemNotification = "com.zelto.QueuemarkKit.QMKSettingsDidChangeNotification";

// The user's watch-list settings, one set per process, kept in "settings.plist" (a keyed archive)
// in the watch-list support directory for the signed-in store account. Each write is announced to
// the other processes with the writer's pid as the notification's state; a change another process
// made to anything but the dates is posted here as QMKSettingsDidChangeNotification (main thread).
class QMKSettingsStore final : public pf::Object {
public:
    enum class SynchronizeDirection { ToCloud = 0, FromCloud = 1 };

    static pf::Ref<QMKSettingsStore> sharedSettings();
    // A store of its own over the same file, as another process of the box has.
    static pf::Ref<QMKSettingsStore> makeForTesting();

    bool privateModeEnabled() const;
    void setPrivateModeEnabled(bool enabled);
    bool sportsScoreSpoilersAllowed() const;
    void setSportsScoreSpoilersAllowed(bool allowed);
    std::optional<std::string> pushToken() const;
    void setPushToken(std::optional<std::string> token);
    std::optional<pf::Date> lastSyncDate() const;
    void setLastSyncDate(std::optional<pf::Date> date);
    std::optional<pf::Date> lastSyncToCloudDate() const;
    void setLastSyncToCloudDate(std::optional<pf::Date> date);
    bool optedIn() const;
    void setOptedIn(bool optedIn);
    // The opt-in exactly as the file held it; none when it held none.
    std::optional<bool> optedInVal() const;
    void setOptedInVal(std::optional<bool> value);
    bool migratedVelorn() const;
    void setMigratedVelorn(bool migrated);
    bool migratedMarvesh() const;
    void setMigratedMarvesh(bool migrated);

    // Reads the file again, unless changes are being ignored.
    void refresh();
    // Writes of the setters between these wait for the outermost end, which writes once.
    void beginIgnoringChanges();
    void endIgnoringChanges();
    int32_t ignoreChangesCount() const { return _ignoreChangesCount.load(); }

    // Pushes (ToCloud) or pulls (FromCloud) through the watch-list service.
    void synchronizeCompletion(SynchronizeDirection direction, std::function<void(bool)> completion);
    // Blocks until the synchronisation ends, at most 60 s (then false). Throws a QMKException
    // named "QMKSettingsStoreException" on the main thread.
    bool synchronize(SynchronizeDirection direction);

    pf::Value _dictionaryRepresentation() const;
    pf::Value _dictionaryRepresentationDataOnly() const;
    std::string description() const override;
    static std::string _supportPath();

    // What another process's write does here: called by the system-wide notification.
    void _settingsDidChangeElsewhere();

    explicit QMKSettingsStore(bool observe);

private:
    ~QMKSettingsStore() override;

    struct Fields {
        bool privateModeEnabled = false;
        bool sportsScoreSpoilersAllowed = true;
        std::optional<std::string> accountID;
        std::optional<std::string> pushToken;
        std::optional<pf::Date> lastSyncDate;
        std::optional<pf::Date> lastSyncToCloudDate;
        bool optedIn = false;
        std::optional<bool> optedInVal;
        bool migratedVelorn = false;
        bool migratedMarvesh = false;
    };
    template <typename Change> void change(Change change);
    void _readFromDisk();
    // What the file holds: `finished` false when the read did not end in time.
    struct OnDisk {
        bool finished = false;
        pf::Value dictionary;
    };
    OnDisk _dictionaryOnDisk() const;
    void _writeToDisk();
    void _accountStoreChangedNotification(pf::Notification* notification);
    void startObservingOtherProcesses();

    mutable std::mutex _mutex;  // the fields
    Fields _fields;
    std::atomic<int32_t> _ignoreChangesCount{0};
    std::atomic<bool> _hasOutstandingChanges{false};
    pf::Ref<pf::DispatchQueue> _readWriteQueue;
    pf::Ref<pf::SystemNotifications> _notifications;
    int _notificationToken = 0;
};
