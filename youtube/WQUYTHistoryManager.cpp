/*
 * Keeps a newest-first list of played videos per account in memory, with one property-list copy
 * per account on disk. Playing a video or removing entries loads the current account's list
 * through historyForAccountKey, changes it and then saves through _archiveHistoryToDisk. That save
 * writes each list held in the map, so a list has to be loaded before it is changed, or the new
 * content would replace a file whose older entries were never read. Removing an account drops its
 * list first and its file second.
 */
#include "youtube/WQUYTHistoryManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/YTAccountManager.h"

#include <algorithm>

WQUYTHistoryManager::WQUYTHistoryManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &WQUYTHistoryManager::_assetWasPlayedNotification,
                                          WQUYTVideoWasPlayedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &WQUYTHistoryManager::_accountWasRemoved, GXAccountRemoved, nullptr);
}

WQUYTHistoryManager::~WQUYTHistoryManager() {
    // Observing ends first, so that no notification can call into an object whose members are
    // being destroyed.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _archiveHistoryToDisk();
}

std::string WQUYTHistoryManager::historyCacheDirectory() {
    return ourApplicationSupportPath() + "/" + kWQUYTHistoryFolderName;
}

int64_t WQUYTHistoryManager::historySize() {
    int64_t size = sharedDorvanePreferences()->integerForKey("YouTubeHistorySize");
    return size > 0 ? size : kDefaultHistorySize;
}

std::string WQUYTHistoryManager::historyPathForAccountKey(const std::string& accountKey) {
    const pf::Bytes digest = pf::sha256(accountKey);
    return historyCacheDirectory() + "/" + pf::hexString(digest) + ".plist";
}

std::string WQUYTHistoryManager::currentAccountKey() {
    return YTAccountManager::currentAccountName().value_or(kWQUYTHistoryFolderName);
}

// Reads the file once and then answers from the map; an empty result is stored too, so a missing
// file is not looked for again. The reference stays valid while other accounts are added, since
// std::map does not move its elements, but ends when _accountWasRemoved erases the key.
WQUYTHistoryManager::History& WQUYTHistoryManager::historyForAccountKey(const std::string& accountKey) {
    auto found = _accountHistory.find(accountKey);
    if (found != _accountHistory.end()) return found->second;
    History history;
    // A file that is missing, unreadable, or a link leading out of the folder is an empty history.
    const std::string path = pf::resolvedPathInsideFolder(historyPathForAccountKey(accountKey), historyCacheDirectory());
    if (!path.empty()) {
        pf::Value stored = pf::propertyListWithContentsOfFile(path);
        for (const auto& item : stored.arrayValue()) {
            const pf::Value& assetID = item["id"];
            // An entry without a string identifier is skipped and the rest still load. The file's
            // order is kept, so its first entry is the newest.
            if (!assetID.isString()) continue;
            history.push_back({assetID.stringValue(), item["title"].stringValue()});
        }
    }
    return _accountHistory.emplace(accountKey, std::move(history)).first->second;
}

std::vector<std::string> WQUYTHistoryManager::historyForCurrentAccount() {
    std::vector<std::string> assetIDs;
    for (const auto& entry : historyForAccountKey(currentAccountKey())) assetIDs.push_back(entry.assetID);
    return assetIDs;
}

void WQUYTHistoryManager::clearAssetHistoryForCurrentAccount() {
    auto found = _accountHistory.find(currentAccountKey());
    if (found == _accountHistory.end() || found->second.empty()) return;
    // The emptied list has to stay in the map: the save writes only the accounts found there, so
    // erasing the key would leave the old file with its videos on disk.
    found->second.clear();
    _archiveHistoryToDisk();
}

void WQUYTHistoryManager::removeAssetsFromHistoryForCurrentAccoutWithIDs(const std::vector<std::string>& assetIDs) {
    History& history = historyForAccountKey(currentAccountKey());
    std::erase_if(history, [&](const Entry& entry) {
        return std::find(assetIDs.begin(), assetIDs.end(), entry.assetID) != assetIDs.end();
    });
    _archiveHistoryToDisk();
}

void WQUYTHistoryManager::_assetWasPlayedNotification(pf::Notification* notification) {
    auto* asset = dynamic_cast<WQUYTMediaAsset*>(notification->object());
    if (!asset) return;
    Entry entry{asset->assetID().value_or(""), asset->title().value_or("")};
    History& history = historyForAccountKey(currentAccountKey());
    // A replayed video moves rather than appearing twice: playing C while A, B, C are held gives
    // C, A, B. The erase has to come before the insert, which moves the entry away and with it the
    // identifier compared here.
    std::erase_if(history, [&](const Entry& held) { return held.assetID == entry.assetID; });
    history.insert(history.begin(), std::move(entry));
    const auto size = static_cast<size_t>(historySize());
    // The oldest entries are at the end, so shrinking drops those: with a limit of 100, a new
    // video makes 101 and the last one goes. A limit lowered in the meantime takes effect here,
    // not on loading.
    if (history.size() > size) history.resize(size);
    _archiveHistoryToDisk();
}

void WQUYTHistoryManager::_archiveHistoryToDisk() {
    if (_accountHistory.empty()) return;
    const std::string folder = historyCacheDirectory();
    bool isDirectory = false;
    // A plain file under the folder's name would keep the directory from being made. If it can't
    // be removed, the creation below fails and is logged.
    if (pf::fileExists(folder, &isDirectory) && !isDirectory) (void)pf::removeItem(folder);
    pf::Ref<pf::Error> error;
    // The histories say what the household watched: the folder and its files are this user's only.
    if (!pf::createDirectory(ourApplicationSupportPath(), true, &error) || !pf::createPrivateDirectory(folder, &error)) {
        _KRXLog(4, "YOUTUBE", "Could not create history folder '%@': %@", folder, error);
        return;
    }
    // Each loaded account is rewritten, not just the changed one; a failed write is logged and the
    // loop goes on to the next account.
    for (const auto& [accountKey, history] : _accountHistory) {
        pf::Value entries = pf::Value::array();
        for (const auto& entry : history)
            entries.append(pf::Value::dictionary({{"id", entry.assetID}, {"title", entry.title}}));
        const std::string path = historyPathForAccountKey(accountKey);
        if (!pf::writePropertyListToFile(entries, path, pf::PropertyListFormat::XML, nullptr, 0600))
            _KRXLog(4, "YOUTUBE", "Could not write history path '%@'", path);
    }
}

void WQUYTHistoryManager::_accountWasRemoved(pf::Notification* notification) {
    auto* account = dynamic_cast<GXAccount*>(notification->object());
    if (!account) return;
    // This must be the same string that currentAccountKey gave while the account was in use, since
    // both the map and the file name are looked up by it.
    const std::string accountKey = account->accountName();
    // Dropped from memory too, so that no later save brings the removed account's history back.
    _accountHistory.erase(accountKey);
    const std::string path = historyPathForAccountKey(accountKey);
    const std::string inside = pf::resolvedPathInsideFolder(path, historyCacheDirectory());
    // An account that never had a history file ends here as well, so this log line alone does not
    // mean that a file was left behind.
    if (inside.empty() || !pf::removeItem(inside)) {
        // The account's name, and the file named by its digest, stay out of the log.
        _KRXLog(4, "YOUTUBE", "Could not remove history for account '%@', no file at path %@?", "(not logged)",
                historyCacheDirectory());
    }
}
