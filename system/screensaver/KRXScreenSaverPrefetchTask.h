#pragma once

#include "platform/base/Value.h"
#include "platform/services/KRXBackgroundTask.h"

#include <map>
#include <string>
#include <vector>

class GXImageProxy;
class GXMediaAsset;
namespace pf {
class Notification;
}

inline constexpr const char* KRXScreenSaverPrefetchTaskItemsKey = "KRXScreenSaverPrefetchTaskItemsKey";
inline constexpr const char* KRXScreenSaverPrefetchLoadScreenSaverKey = "KRXScreenSaverPrefetchLoadScreenSaverKey";
inline constexpr const char* KRXScreenSaverPrefetchTaskPurgeOnStartKey = "KRXScreenSaverPrefetchTaskPurgeOnStartKey";
// Object: the task.
inline constexpr const char* KRXScreenSaverPrefetchStartNotification = "KRXScreenSaverPrefetchStartNotification";
inline constexpr const char* KRXScreenSaverPrefetchCompleteNotification = "KRXScreenSaverPrefetchCompleteNotification";

// Copies the photos of the screen saver's source into the screen-saver image cache, one image at
// a time, and writes their faces and dates into the metadata file beside them, so that the saver
// can show them while the source is away. The photos come from the user info, or from reopening
// the stored source. Main thread.
class KRXScreenSaverPrefetchTask final : public KRXBackgroundTask {
public:
    // At most this many photos of one source are looked at.
    static constexpr size_t kMaximumAssets = 750;

    KRXScreenSaverPrefetchTask(int type, double interval, double delay, bool async);

    bool perform() override;
    // Back to idle; announces completion.
    void stop() override;
    // An image is being loaded.
    bool isActive() const { return !_loadingIDs.empty(); }

    const pf::Value& userInfo() const { return _userInfo; }
    void setUserInfo(pf::Value userInfo) { _userInfo = std::move(userInfo); }

private:
    ~KRXScreenSaverPrefetchTask() override;

    void _reset();
    void _startPrefetchForItems(std::vector<pf::IRef<GXMediaAsset>> assets);
    void _prefetch();
    void _finish();
    // The task stops on its own and tells the background-task manager the run is over.
    void _endRun();
    void _dataReady(pf::Notification* notification);
    void _imageWritten(pf::Notification* notification);
    void _imageNotAvailable(pf::Notification* notification);
    void _stopObservingImages();
    void _stopObservingDataReady();
    void post(const char* name);

    int32_t _index = 0;
    std::vector<pf::IRef<GXMediaAsset>> _assets;
    std::vector<std::string> _loadingIDs;
    std::map<std::string, pf::IRef<GXImageProxy>> _loadingProxies;
    pf::Value _metadata = pf::Value::dictionary();
    pf::Value _userInfo = pf::Value::dictionary();
    std::vector<pf::Ref<pf::Object>> _imageObservers;
    pf::Ref<pf::Object> _dataReadyObserver;
};
