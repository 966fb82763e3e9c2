// What the receiver shows of its own on the sender's request: status pop-ups and the dialog about
// a sender that failed the security check.
#include "receiver/HNOlventAgent.h"

#include "media/player/GXMediaPlayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "receiver/HNOlventStatusControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/controllers/GXDialog.h"
#include "ui/core/controllers/GXPopUpManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr const char* kStatusIdentifier = "OlventStatus";
constexpr uint32_t kStatusPosition = 5;
constexpr double kDefaultStatusSeconds = 5.0;
constexpr const char* kIncompatibleSenderIdentifier = "OlventIncompatibleSenderDialogIdentifier";

}  // namespace

int32_t HNOlventAgent::_showStatus(const pf::Value& input) {
    if (!input.isDictionary()) return kOlventStatusWrongType;
    pf::Ref<KRXImage> image;
    const pf::Value& imageData = input["imageData"];
    if (!imageData.isNull()) {
        if (!imageData.isData()) return kOlventStatusWrongType;
        image = KRXImage::initWithData(imageData.dataValue());
        if (!image) return kOlventStatusUndecodable;
    }
    std::vector<std::string> lines;
    const pf::Value& text = input["text"];
    if (text.isString()) {
        lines.push_back(text.stringValue());
    } else if (text.isArray()) {
        for (const auto& line : text.arrayValue()) {
            if (!line.isString()) return kOlventStatusWrongType;
            lines.push_back(line.stringValue());
        }
    } else {
        return kOlventStatusWrongType;
    }
    const pf::Value& duration = input["duration"];
    if (!duration.isNull() && !duration.isNumber()) return kOlventStatusWrongType;

    auto control = pf::make<HNOlventStatusControl>();
    control->setLinesWithImage(lines, image);
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        control, kStatusIdentifier, kStatusPosition, pf::Size{0.9, 0.15},
        pf::Value::dictionary({{kGXPopUpPostImmediately, true},
                               {kGXPopUpTimeoutValueKey, duration.doubleValue(kDefaultStatusSeconds)}}));
    return kOlventStatusSuccess;
}

int32_t HNOlventAgent::_hideStatus() {
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kStatusIdentifier);
    return kOlventStatusSuccess;
}

int32_t HNOlventAgent::_incompatibleSender() {
    _KRXForceLog(5, "Olvent", "### Incompatible sender");
    if (GXDialog::isDialogPostedWithIdentifier(kIncompatibleSenderIdentifier)) return kOlventStatusSuccess;
    auto alert = pf::make<GXOptionAlertControl>();
    alert->setTitle(GXLocalizedString("OlventSecurityVerifyFailureDialogLabel"));
    alert->setPrimaryInfoTextWithAttributes(GXLocalizedString("OlventSecurityVerifyFailureDialogText"), pf::Value());
    alert->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    alert->addLabel(kIncompatibleSenderIdentifier);
    alert->setTag(kIncompatibleSenderIdentifier);
    alert->setAllowAutoDismissWithResult(true, 0);
    GXDialog::postDialogWithControlIdentifierStyleOpaque(alert, kIncompatibleSenderIdentifier, 0, true);
    return kOlventStatusSuccess;
}
