#include "system/setup/ZQSplashBullet.h"

#include "platform/services/KRXImage.h"

ZQSplashBullet::ZQSplashBullet(std::string text, pf::Ref<KRXImage> icon)
    : _text(std::move(text)), _icon(std::move(icon)) {}

ZQSplashBullet::~ZQSplashBullet() = default;
