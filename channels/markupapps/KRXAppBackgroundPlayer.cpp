#include "channels/markupapps/KRXAppBackgroundPlayer.h"

#include "channels/markupapps/KRXAppViewController.h"

#include <mutex>

namespace {
std::mutex makerLock;
KRXAppBackgroundPlayer::Maker& makerSlot() {
    static KRXAppBackgroundPlayer::Maker maker;
    return maker;
}

class NullAudio final : public pf::Object {
public:
    std::string description() const override { return "KRXAppNullAudio"; }

private:
    ~NullAudio() override = default;
};
}  // namespace

pf::Ref<pf::Object> KRXAppNullAudio() {
    static const pf::Ref<pf::Object> marker = pf::make<NullAudio>();
    return marker;
}

pf::Ref<KRXAppBackgroundPlayer> KRXAppBackgroundPlayer::player() {
    Maker maker;
    {
        std::lock_guard guard(makerLock);
        maker = makerSlot();
    }
    if (maker) {
        if (auto made = maker()) return made;
    }
    return pf::make<KRXAppBackgroundPlayer>();
}

void KRXAppBackgroundPlayer::setMaker(Maker maker) {
    std::lock_guard guard(makerLock);
    makerSlot() = std::move(maker);
}
