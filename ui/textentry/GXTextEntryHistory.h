#pragma once

#include "ui/core/foundation/GXSingleton.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

// Posted on the default centre, with the store as object, after every change of entries.
inline constexpr const char* kGXTextEntryHistoryDidChange = "kGXTextEntryHistoryDidChange";

// Markers that stand for every client or every behaviour when first in a list.
inline constexpr const char* kGXTextEntryHistoryAllClients = "allTextEntryClients";
inline constexpr const char* kGXTextEntryHistoryAllBehaviors = "allTextEntryBehaviors";

// The texts the user typed, kept per client and behaviour in an SQLite file under the shell's
// application-support folder, so that the history keyboard can offer them again. Main thread
// only. Texts are kept and matched exactly as given.
class GXTextEntryHistory final : public GXSingleton<GXTextEntryHistory>,
                                 public GXTextEntryHistoryInterface,
                                 public KRXSettingsSaver {
public:
    static constexpr int kLargestMaxItems = 20;
    // The schema's version, kept in the file's user_version; a file of another one is dropped.
    static constexpr int kModelVersion = 1;

    explicit GXTextEntryHistory(SingletonKey);
    struct UnsharedKey {
    private:
        UnsharedKey() = default;
        friend class GXTextEntryHistory;
    };
    explicit GXTextEntryHistory(UnsharedKey);
    // A store of its own over the current application-support folder, not installed as shared
    // (tests and developer tools).
    static pf::Ref<GXTextEntryHistory> makeUnshared();
    ~GXTextEntryHistory() override;

    // maxItems: none or empty gives 5 each; one value is used for every behaviour; one per
    // behaviour gives each its own; any other count 5 each. Values outside 1 to 20 become 20.
    void registerClient(const std::string& client, const std::vector<std::string>& behaviors,
                        const std::optional<std::vector<int>>& maxItems);
    void registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
        const std::string& client, const std::vector<std::string>& behaviors, int maxItemsPerBehavior) override;
    void limitClientTextEntryBehaviorsToMaxItems(const std::string& client, const std::vector<std::string>& behaviors,
                                                 int maxItems) override;

    // Distinct texts, most recently used first; null when a list is empty or no registered client
    // matches. Shared with the cache, so a repeated query copies nothing.
    using Answer = std::shared_ptr<const std::vector<std::string>>;
    Answer historyForClients(const std::vector<std::string>& clients,
                                                              const std::vector<std::string>& behaviors);
    void setHistoryItem(const std::string& text, const std::vector<std::string>& clients,
                        const std::vector<std::string>& behaviors);
    void deleteHistoryItem(const std::string& text, const std::vector<std::string>& clients,
                           const std::vector<std::string>& behaviors);
    void deleteAllHistoryItemsForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                           const std::vector<std::string>& behaviors);
    void deleteAllHistoryItemsForClients(const std::vector<std::string>& clients) override;
    // Behaviours stay once made; accepted for callers that clean up after themselves.
    void deleteTextEntryBehaviorsForClients(const std::vector<std::string>&, const std::vector<std::string>&) {}

    void addPathsToSaveTo(std::set<std::string>& paths) override;

    // "<application support>/persistentStore/persistentStore.sqlite".
    static std::string storeFilePath();
    // SQL statements run so far; tests read it to see that the cache answered.
    uint64_t statementsRun() const { return _statementsRun; }
    // Whether the history is kept in the file (opening it when not done yet), not in memory only.
    bool hasFile() {
        database();
        return _hasFile;
    }
    // Tests only: closes the store, so that the next use opens the one of the application-support
    // folder of now (a test's own box root). Registrations are the store's, so they go with it.
    void reopenForTesting();

private:
    GXTextEntryHistory();
    void discardIncompatibleStoreFile();
    sqlite3* database();
    bool storeStillInPlace() const;
    void closeStore();
    bool openDatabase(const std::string& path);
    bool createSchema();
    struct Statement;
    bool execute(const char* sql);
    bool begin();
    void commit();
    // Begins a change of entries: inside the transaction a failed save left open, or in a new one
    // that first makes the unsaved changes again when SQLite dropped them.
    bool beginChange();
    void change(const std::vector<std::string>& clients, const std::vector<std::string>& behaviors,
                std::function<void()> body);

    // Client record ids for the lists (markers expanded).
    std::vector<int64_t> matchingClientRecords(const std::vector<std::string>& clients,
                                               const std::vector<std::string>& behaviors);
    void addToClientRecord(int64_t record, const std::string& text);
    void finishChange(const std::vector<std::string>& clients, const std::vector<std::string>& behaviors);

    bool cacheIsValidFor(const std::vector<std::string>& clients, const std::vector<std::string>& behaviors) const;
    void rebuildCache(const std::vector<std::string>& clients, const std::vector<std::string>& behaviors);
    void invalidateCache() { _cacheValid = false; }

    sqlite3* _db = nullptr;
    bool _triedOpening = false;
    bool _hasFile = false;
    std::string _openedPath;  // the file open, when _hasFile
    uint64_t _statementsRun = 0;
    int64_t _useCounter = 0;
    // The changes of entries since the last save that reached the file.
    std::vector<std::function<void()>> _unsaved;

    bool _cacheValid = false;
    std::vector<std::string> _clientIdentifiers;
    std::vector<std::string> _behaviorIdentifiers;
    Answer _historyItemStringsCache;
    bool _allClientsCached = false;
    bool _allBehaviorsCached = false;
};
