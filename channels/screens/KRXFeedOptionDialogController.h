#pragma once

#include "channels/screens/KRXListPreviewController.h"

// The screen of an "optionDialog" page: a list of options beside their preview, the list set
// at the side with a header that may widen it. Everything else is the list screen's. Main thread.
class KRXFeedOptionDialogController final : public KRXListPreviewController {
public:
    static pf::Ref<KRXFeedOptionDialogController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedOptionDialogController> initWithDictionary(const pf::Value& dictionary);

    using KRXListPreviewController::KRXListPreviewController;

protected:
    ~KRXFeedOptionDialogController() override;

    pf::Ref<GXMediaMenuView> _createMediaMenuView() override;
};
