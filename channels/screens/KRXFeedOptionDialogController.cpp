#include "channels/screens/KRXFeedOptionDialogController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "ui/lists/GXMediaMenuView.h"

KRXFeedOptionDialogController::~KRXFeedOptionDialogController() = default;

pf::Ref<KRXFeedOptionDialogController> KRXFeedOptionDialogController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    return made<KRXFeedOptionDialogController>(element);
}

pf::Ref<KRXFeedOptionDialogController> KRXFeedOptionDialogController::initWithDictionary(const pf::Value& dictionary) {
    return made<KRXFeedOptionDialogController>(dictionary);
}

pf::Ref<GXMediaMenuView> KRXFeedOptionDialogController::_createMediaMenuView() {
    auto view = pf::make<GXMediaMenuView>(1);
    view->setHeaderCanExpandListWidth(true);
    view->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXListPreviewController>(this)));
    view->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXListPreviewController>(this)));
    return view;
}
