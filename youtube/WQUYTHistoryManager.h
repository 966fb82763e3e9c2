#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pf {
class Notification;
}

// Posted by playback (object: the played WQUYTMediaAsset) each time a video starts.
inline constexpr const char* WQUYTVideoWasPlayedNotification = "WQUYTVideoWasPlayedNotification";
// The history key, and the folder's name, used while no account is signed in.
inline constexpr const char* kWQUYTHistoryFolderName = "YouTube History";

// The videos played on this box, newest first, one property-list file per channel account. Each
// change is saved at once; an account's file is read on first use. Main thread only.
class WQUYTHistoryManager final : public pf::Object {
public:
    static constexpr int64_t kDefaultHistorySize = 100;

    WQUYTHistoryManager();
    ~WQUYTHistoryManager() override;

    // The identifiers of the current account's history, newest first.
    std::vector<std::string> historyForCurrentAccount();
    void clearAssetHistoryForCurrentAccount();
    void removeAssetsFromHistoryForCurrentAccoutWithIDs(const std::vector<std::string>& assetIDs);

    static std::string historyCacheDirectory();
    // "YouTubeHistorySize", or 100 when it is missing, zero or negative.
    static int64_t historySize();
    // The file of an account key: its name is the key's hex SHA-256, so any account name stays
    // inside the folder.
    static std::string historyPathForAccountKey(const std::string& accountKey);

private:
    struct Entry {
        std::string assetID;
        std::string title;
    };
    using History = std::vector<Entry>;

    static std::string currentAccountKey();
    History& historyForAccountKey(const std::string& accountKey);
    void _assetWasPlayedNotification(pf::Notification* notification);
    void _accountWasRemoved(pf::Notification* notification);
    void _archiveHistoryToDisk();

    std::map<std::string, History> _accountHistory;
};
