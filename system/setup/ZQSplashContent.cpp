#include "system/setup/ZQSplashContent.h"

#include "system/setup/ZQSplashBullet.h"

ZQSplashContent::ZQSplashContent(std::string text) : _text(std::move(text)) {}

ZQSplashContent::ZQSplashContent(std::vector<pf::Ref<ZQSplashBullet>> bullets) : _bullets(std::move(bullets)) {}

ZQSplashContent::~ZQSplashContent() = default;
