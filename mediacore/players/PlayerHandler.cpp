#include "mediacore/players/PlayerHandler.h"

#include "mediacore/players/LMPlaySpec.h"

namespace {
LMPlayerHandlerOpener& installedOpener() {
    static LMPlayerHandlerOpener opener;
    return opener;
}
}  // namespace

std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerSimple(LMTrackLocation* location, uint32_t purpose) {
    const LMPlayerHandlerOpener& opener = installedOpener();
    return opener ? opener(location, purpose) : nullptr;
}

void LMSetPlayerHandlerOpener(LMPlayerHandlerOpener opener) { installedOpener() = std::move(opener); }

OSStatus LMTrackLocationLoadMediaInfo(LMTrackLocation*) { return kLMNoErr; }

LMFourCharCode LMTrackLocationGetPlayType(const LMPlaySpec*) { return 0; }
