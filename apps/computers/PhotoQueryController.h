#pragma once

#include "apps/computers/PhotoController.h"

#include "platform/base/Value.h"

namespace pf {
class Timer;
}

// The photo list callers make. For a photo application's library it fetches each row's preview
// with a query of its own (kept until the next data update), opens the photo application's
// browsers, plays an album's photos fetched for the purpose, and while the computer still imports
// its photos keeps the box awake, asking again once the import is over. For any other library it
// is PhotoController. Main thread.
class PhotoQueryController final : public PhotoController {
public:
    // The hold-off's period: each time the box is told of user activity.
    static constexpr double kDeviceSleepHoldOffInterval = 600;

    PhotoQueryController(int32_t mode, pf::Value dataServerID);
    // Makes these the computers' photo screens the Settings photo choosers open; main thread, at
    // start-up.
    static void installSettingsMaker();

    pf::Timer* deviceSleepHoldOffTimer() const;
    // A new timer ends the one before.
    void setDeviceSleepHoldOffTimer(const pf::Ref<pf::Timer>& timer);
    bool refreshData() const { return _refreshData; }
    const pf::Value& previews() const { return _previews; }

    bool dataQueryComplete(KRXDataQuery& query) override;
    bool dataClientUpdated(pf::Notification* notification) override;
    void wasPopped() override;
    bool dataServerConnectionChanged(KRXDataServer* server) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    bool previewQueryComplete(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override;

    static std::string _previewKeyForIndexPath(const pf::IndexPath& path);
    static pf::Ref<KRXDataQuery> _createItemsQueryForCollection(const pf::Ref<KRXDataCollection>& collection);

protected:
    ~PhotoQueryController() override;

private:
    bool isPhotoApplication() const;
    void startHoldOffUnlessRunning();
    void stopHoldOff();

    pf::Value _previews = pf::Value::dictionary();
    bool _refreshData = false;
    pf::Weak<pf::Timer> _deviceSleepHoldOffTimer;
};
