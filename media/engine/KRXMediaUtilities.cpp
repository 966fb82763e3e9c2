/*
 * Treats captions as one on/off state made of two stored settings, the subtitle render mode and
 * the SDH preference, and offers that pair to the captions menu through a small adapter with no
 * state of its own. A write stores the settings first and reaches the active player last, since
 * the player is told to choose automatically and has to find the new values.
 */
#include "media/engine/KRXMediaUtilities.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXSubtitleOption.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/reader/GXClosedCaptionsInterface.h"

namespace {

constexpr int64_t kSubtitleRenderModeAutomatic = 1;
constexpr int64_t kSubtitleRenderModeAlwaysOn = 2;

class KRXClosedCaptionsService final : public GXClosedCaptionsInterface {
public:
    bool closedCaptionsAndSDHEnabled() override { return KRXMediaUtilities::closedCaptionsAndSDHEnabled(); }
    void setClosedCaptionsAndSDHEnabled(bool enabled) override {
        KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(enabled);
    }
};

}  // namespace

bool KRXMediaUtilities::closedCaptionsAndSDHEnabled() {
    // Without a settings facade the switch reads as off, and the setter below does nothing.
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    return settings && settings->subtitleRenderMode() == kSubtitleRenderModeAlwaysOn &&
           settings->preferSDHOverRegularSubtitles();
}

void KRXMediaUtilities::setClosedCaptionsAndSDHEnabled(bool enabled) {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    if (!settings) return;
    settings->setPreferSDHOverRegularSubtitles(enabled);
    const bool alwaysOn = settings->subtitleRenderMode() == kSubtitleRenderModeAlwaysOn;
    // The mode and language change only when the always-on state really flips. Turning captions on
    // while subtitles are already always on keeps the chosen language, and turning them off in a
    // mode other than always-on leaves that mode alone.
    if (enabled && !alwaysOn) {
        settings->setSubtitleRenderMode(kSubtitleRenderModeAlwaysOn);
        settings->setDefaultSubtitleLanguage(pf::systemLanguage());
    } else if (!enabled && alwaysOn) {
        settings->setSubtitleRenderMode(kSubtitleRenderModeAutomatic);
        settings->setDefaultSubtitleLanguage(std::nullopt);
    }
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    if (pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr)
        player->setSelectedSubtitleOption(KRXSubtitleOption::autoSubtitleOption());
}

void KRXMediaUtilities::installClosedCaptionsService() {
    // Built on the first call and alive until the process exits, so the raw pointer handed over
    // stays valid; a repeated call installs the same object.
    static KRXClosedCaptionsService service;
    GXClosedCaptionsInterface::setShared(&service);
}
