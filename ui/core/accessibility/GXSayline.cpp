#include "ui/core/accessibility/GXSayline.h"

#include "platform/foundation/NotificationCenter.h"

#include <atomic>

namespace {
pf::Ref<GXSayline>& sharedSlot() {
    static pf::Ref<GXSayline>* slot = new pf::Ref<GXSayline>(pf::make<GXSayline>());
    return *slot;
}
std::atomic<bool> classEnabled{false};
}  // namespace

std::string GXSaylineSpeakableText(const std::string& text) {
    std::string speakable;
    speakable.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n')) continue;
        speakable += c;
    }
    return speakable;
}

bool GXSayline::isEnabled() { return classEnabled.load(); }

void GXSayline::setClassEnabled(bool enabled) { classEnabled = enabled; }

GXSayline* GXSayline::shared() { return sharedSlot().get(); }

void GXSayline::setShared(pf::Ref<GXSayline> sayline) {
    sharedSlot() = sayline ? std::move(sayline) : pf::make<GXSayline>();
}

void GXSayline::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(SaylineEnabledNotification, this);
}
