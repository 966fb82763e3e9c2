#pragma once

#include "platform/base/Object.h"

#include <string>

class KRXImage;

// One bullet of a privacy text, with the picture drawn beside it when the bundle names one.
class ZQSplashBullet final : public pf::Object {
public:
    ZQSplashBullet(std::string text, pf::Ref<KRXImage> icon);

    const std::string& text() const { return _text; }
    KRXImage* icon() const { return _icon.get(); }

private:
    ~ZQSplashBullet() override;

    std::string _text;
    pf::Ref<KRXImage> _icon;
};
