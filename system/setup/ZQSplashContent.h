#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class ZQSplashBullet;

// One entry of a privacy text: a paragraph or a list of bullets, never both.
class ZQSplashContent final : public pf::Object {
public:
    explicit ZQSplashContent(std::string text);
    explicit ZQSplashContent(std::vector<pf::Ref<ZQSplashBullet>> bullets);

    const std::optional<std::string>& text() const { return _text; }
    const std::vector<pf::Ref<ZQSplashBullet>>& bullets() const { return _bullets; }

private:
    ~ZQSplashContent() override;

    std::optional<std::string> _text;
    std::vector<pf::Ref<ZQSplashBullet>> _bullets;
};
