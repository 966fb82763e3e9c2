#pragma once

// Photos for the slideshow player's tests: photos that answer one full-size image id (local ones
// are ready at once, remote ones load as the test says), and a wait on the main run loop.

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "tests/photos/ServedPhotos.h"
#include "tests/support/net/MainLoopWait.h"

#include <functional>
#include <optional>
#include <string>

namespace phototest {

// Answers one fixed full-size image id, or none. Asked for the image, it starts `load`; by
// default the image is never to be had, as from a server that cannot be reached.
class FixedProxy final : public OneImageProxy {
public:
    using Load = std::function<void(const std::string& id)>;
    static void unreachable(const std::string& id) {
        KRXPostNotificationOnMainThread(GXImageNotAvailable, pf::make<GXImageIDObject>(id),
                                        pf::Value::dictionary({{GXImageIDKey, id}}));
    }
    FixedProxy(std::optional<std::string> id, Load load) : OneImageProxy(std::move(id)), _load(std::move(load)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        return size == GXImageSizeLarge ? id() : std::nullopt;
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override {
        if (id()) _load(*id());
        return nullptr;
    }

private:
    Load _load;
};

class TestPhoto final : public GXPhotoMediaAsset {
public:
    explicit TestPhoto(std::optional<std::string> id, FixedProxy::Load load = FixedProxy::unreachable)
        : _proxy(pf::make<FixedProxy>(std::move(id), std::move(load))) {}
    pf::IRef<GXImageProxy> imageProxy() const override { return pf::IRef<GXImageProxy>(_proxy); }
    pf::Value faces() const override { return faceList; }
    pf::Value faceList;

private:
    ~TestPhoto() override = default;
    pf::Ref<FixedProxy> _proxy;
};

// A photo of a network source: its image is loaded with `load`.
inline pf::IRef<GXMediaAsset> remotePhoto(const std::string& id, FixedProxy::Load load = FixedProxy::unreachable) {
    auto p = pf::make<TestPhoto>(id, std::move(load));
    p->setIsLocal(false);
    return pf::IRef<GXMediaAsset>(p);
}

inline pf::IRef<GXMediaAsset> photo(std::optional<std::string> id, pf::Value faces = {}, std::optional<pf::Date> date = {}) {
    auto p = pf::make<TestPhoto>(std::move(id));
    p->faceList = std::move(faces);
    p->setDateTaken(date);
    return pf::IRef<GXMediaAsset>(p);
}

// Runs the main run loop until `done`. What the player waits for is done on the task manager's
// workers, which run at the lowest priority: on a loaded machine they may get no turn for
// seconds, so the bound is the common one, there only against a hang. Under the test's manual
// clock the loop is run without waiting and looked at again a moment later; a spin that never
// let go of its core would take it from those very workers.
template <typename Done> bool runMainUntil(Done done) { return vtest::runMainLoopUntil(std::function<bool()>(done)); }

inline GXMediaPlayer::AssetList plainPhotos(size_t count) {
    GXMediaPlayer::AssetList list;
    for (size_t i = 0; i < count; ++i) list.push_back(photo("photo" + std::to_string(i)));
    return list;
}

}  // namespace phototest
