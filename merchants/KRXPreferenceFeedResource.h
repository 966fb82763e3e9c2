#pragma once

#include "merchants/KRXDictionaryFeedResource.h"
#include "platform/foundation/PropertyList.h"

#include <string>

namespace pf {
class DispatchQueue;
}

// A channel's saved values: one property-list dictionary in a file, read when the store is made
// and written once per burst of changes. A change marks the store dirty and asks the main queue
// for one save; the save takes a snapshot under the lock and hands it to the store's own serial
// queue, so file writes never overlap and land in the order their snapshots were taken.
class KRXPreferenceFeedResource final : public KRXDictionaryFeedResource {
public:
    // Null for an empty path. A missing file gives an empty store; one that does not parse is
    // logged and moved aside (".corrupt" added to its name), and the store starts empty.
    static pf::Ref<KRXPreferenceFeedResource> initWithPath(const std::string& path);

    void setFeedResourceNamed(const pf::Value& value, const std::string& name) override;
    void clearFeedResources() override;

    // Writes the changes not yet saved at once and waits until every write so far is on disk,
    // for callers that promise their values are saved when they return. NO when this write failed.
    bool synchronize();

    const std::string& path() const { return _path; }
    // Binary unless the file read at start was in another form, which is kept.
    pf::PropertyListFormat format() const { return _format; }
    // Tests: one store's writes, in order, run here.
    const pf::Ref<pf::DispatchQueue>& prefsWriteQueue() const { return _prefsWriteQueue; }

    KRXPreferenceFeedResource(std::string path, pf::Ref<pf::DispatchQueue> queue);

private:
    ~KRXPreferenceFeedResource() override;
    void scheduleSave();
    void savePrefs();
    static bool writeSnapshot(const pf::Value& snapshot, const std::string& path, pf::PropertyListFormat format);

    std::string _path;
    bool _dirty = false;  // under _prefsLock
    pf::PropertyListFormat _format = pf::PropertyListFormat::Binary;
    pf::Ref<pf::DispatchQueue> _prefsWriteQueue;
};
