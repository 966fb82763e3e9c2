#pragma once

#include <functional>
#include <mutex>

// Watch records of store episodes, changed in bulk. Between beginBulkUpdate() and
// commitBulkUpdate() changes are collected under the show-info lock; the commit writes them and
// then calls its completion (at once when nothing changed).
class KRXMusicStoreShowInfo {
public:
    static void beginBulkUpdate();
    // Records that the bulk update changed something to write.
    static void noteChange();
    static void commitBulkUpdate(std::function<void()> completion);

    // Where the collected changes go; until the key-value store is there, nothing is written
    // and the completion runs when the writer calls it.
    using Writer = std::function<void(std::function<void()> written)>;
    static void setWriter(Writer writer);
};
