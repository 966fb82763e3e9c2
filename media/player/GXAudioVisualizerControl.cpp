#include "media/player/GXAudioVisualizerControl.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/window/GXWindow.h"

#include <cmath>

GXAudioVisualizerControl::~GXAudioVisualizerControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXAudioVisualizerControl::controlWasActivated() {
    GXControl::controlWasActivated();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXAudioVisualizerControl::_timeSkipped, kGXMediaPlayerTimeSkipped, nullptr);
}

void GXAudioVisualizerControl::controlWasDeactivated() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kGXMediaPlayerTimeSkipped, nullptr);
    GXControl::controlWasDeactivated();
}

void GXAudioVisualizerControl::_timeSkipped(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> player = this->player();
    if (!player || notification->object() != player.get() || GXWindow::focusedLeafControl() != this) return;
    // Whole seconds: the reader says "1:05", not where within that second the skip landed.
    if (GXSayline* reader = GXSayline::shared())
        reader->speakString(timeStringForSeconds(std::trunc(player->elapsedTime())));
}
