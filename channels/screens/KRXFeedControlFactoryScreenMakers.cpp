#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/KRXImageUtilities.h"

// A dialog page of XML names a title and a message; the alert shows them as its two texts.
pf::Ref<GXControl> KRXFeedControlFactory::_dialog(KRXFeedElement& element) {
    auto* dialog = dynamic_cast<KRXFeedDialogElement*>(&element);
    if (!dialog) return nullptr;
    return pf::make<GXAlertControl>(GXAlertTypeMessage, std::nullopt, dialog->title(), dialog->message());
}

// A dialog of a page dictionary is an information panel of its message alone, laid over the page.
pf::Ref<GXControl> KRXFeedControlFactory::_dialog(const pf::Value& dictionary) {
    const pf::Value& message = dictionary["message"];
    auto alert = pf::make<GXAlertControl>(GXAlertTypeInfo, std::nullopt,
                                          message.isString() ? std::optional<std::string>(message.stringValue())
                                                             : std::nullopt,
                                          std::nullopt);
    alert->setShouldShowDivider(false);
    alert->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
    if (dictionary["info-alert-domain"].stringValue() == "parvel-family")
        alert->setImage(imageFromPrimaryBundle("ParvelFamily", "png"));
    return alert;
}
