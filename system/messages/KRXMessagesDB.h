#pragma once

#include "platform/base/Object.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <optional>
#include <set>
#include <string>

struct sqlite3;
namespace pf {
class DispatchQueue;
}

// The identifiers of the server messages the user has already seen, kept in "messages.db" of the
// application-support folder so that no message is shown twice, also across a restart or an
// update. Every access runs on one serial queue; questions wait for it, records do not, and a
// question asked after a record was queued sees it. A store that cannot be opened answers every
// question with yes: nothing is shown while it is broken.
class KRXMessagesDB final : public pf::Object, public KRXSettingsSaver {
public:
    static pf::Ref<KRXMessagesDB> sharedDB();
    // The shared store keeps its file at storePath(); tests may open one elsewhere.
    explicit KRXMessagesDB(std::string path);

    // "messages.db" in the application-support folder.
    static std::string storePath();

    // Any thread. A missing identifier counts as displayed.
    bool hasDisplayedMessageWithID(const std::optional<std::string>& identifier);
    // Any thread; returns before the record is written. A missing identifier does nothing.
    void markMessageAsDisplayedWithID(const std::optional<std::string>& identifier);

    void addPathsToSaveTo(std::set<std::string>& paths) override;

    // Waits for the queued records and closes the file; the next use opens it again (under the
    // box root of that moment, for the shared store).
    void closeForTesting();

private:
    ~KRXMessagesDB() override;

    // On the queue: the open database, or null (logged) when it cannot be opened. A failed
    // opening is not remembered, so the next call tries again.
    sqlite3* _objectContext();

    const pf::Ref<pf::DispatchQueue> _coreDataQueue;
    const std::string _path;
    sqlite3* _db = nullptr;
};
