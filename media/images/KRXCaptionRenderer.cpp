#include "media/images/KRXCaptionRenderer.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMediaAccessibility.h"

namespace MA = KRXMediaAccessibility;

KRXCaptionRenderer::Appearance KRXCaptionRenderer::appearanceOfProfile(const std::string& profile) {
    return pf::captionAppearanceOfProfile(profile);
}

KRXCaptionRenderer::KRXCaptionRenderer() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXCaptionRenderer::captionAppearanceChanged, MA::kMACaptionAppearanceSettingsChangedNotification, nullptr);
}

KRXCaptionRenderer::~KRXCaptionRenderer() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXCaptionRenderer::captionAppearanceChanged(pf::Notification*) {
    pf::Ref<KRXCaptionRenderer> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kNeedsLayoutNotification, this);
}

void KRXCaptionRenderer::drawSubtitleInContextRect(const std::string& text, pf::GraphicsContext& context, pf::Rect rect,
                                                   double textPosition) const {
    pf::drawCaption(text, context, rect, textPosition);
}
