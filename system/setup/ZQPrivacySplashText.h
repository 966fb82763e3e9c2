#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

class ZQSplashContent;

// A privacy text as one string for a scrolling text box: every paragraph and every bullet
// (behind the bullet mark) followed by the paragraph separator. Bullet pictures are left out.
class ZQPrivacySplashText final : public pf::Object {
public:
    explicit ZQPrivacySplashText(const std::vector<pf::Ref<ZQSplashContent>>& contentList);

    const std::string& text() const { return _text; }

private:
    ~ZQPrivacySplashText() override = default;

    std::string _text;
};
