#include "system/setup/ZQPrivacySplashText.h"

#include "platform/services/KRXLog.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQSplashBullet.h"
#include "system/setup/ZQSplashContent.h"
#include "ui/widgets/KRXImageUtilities.h"

ZQPrivacySplashText::ZQPrivacySplashText(const std::vector<pf::Ref<ZQSplashContent>>& contentList) {
    const std::string separator = localizedStoreString("PRIVACY_TEXT_PARAGRAPH_SEPARATOR");
    const std::string bulletMark = localizedStoreString("PRIVACY_TEXT_BULLET_POINT");
    for (const auto& content : contentList) {
        if (content->text()) {
            _text += *content->text() + separator;
        } else if (!content->bullets().empty()) {
            for (const auto& bullet : content->bullets()) _text += bulletMark + bullet->text() + separator;
        } else {
            _KRXLog(6, _ZQLoggingFacility(), "Unexpected content type in content list");
        }
    }
}
