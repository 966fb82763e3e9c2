/*
 * Carries out the query and list-view steps for the radio history screen's data sources. A source
 * submits its query here, passes the outcome to updateList when it is answered, and calls
 * clearList when it goes inactive. Nothing is stored between calls: the caller keeps the query
 * that is returned and passes it back as `inFlight` next time.
 */
#include "radio/service/KRXRadioHistoryListSupport.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioHistoryControllerInterface.h"
#include "ui/controls/GXImageControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {
constexpr int32_t kItemsPriority = 1;
// The icon's offset in 1080p design units.
constexpr double kIconOffsetY = -61;
constexpr int32_t kDesign1080p = 2;
}  // namespace

namespace radiohistory {

pf::Ref<KRXDataQuery> submitItemsQuery(const pf::Ref<KRXRadioDataClient>& client, const pf::Ref<KRXDataQuery>& inFlight,
                                       const char* property, std::function<void(const pf::Ref<KRXDataQuery>&)> completion) {
    // The old query goes first, so its completion can see the cancelled status and leave the newer
    // result alone.
    if (inFlight) inFlight->cancelProcessing();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, pf::Value(true)));
    // Without a client the query is returned unsent, and `completion` is not called for it.
    if (!client) return query;
    // The block holds the query and the completion, and with them whatever the completion
    // captured, until the client lets go of it.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kItemsPriority, pf::DispatchQueue::main(),
                                                                        [query, completion] { completion(query); });
    return query;
}

void showRadioIcon(GXMediaMenuView& view) {
    auto icon = GXImageControl::imageControl();
    icon->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("RadioIcon", "png")));
    view.setPreview(icon);
    view.setPreviewOffsetY(float(KRXNormFromHeight(kIconOffsetY, kDesign1080p)));
}

void showNoItemsView(KRXRadioHistoryControllerInterface& controller, const std::string& messageKey) {
    GXMediaMenuView* view = controller.mediaMenuView();
    // The screen may have no list view at the moment; then there is nowhere to show the message.
    if (!view) return;
    showRadioIcon(*view);
    view->setListErrorAttributes(localizedStoreString(messageKey), pf::Value());
}

void updateList(KRXRadioHistoryControllerInterface& controller, bool empty, const std::string& messageKey) {
    if (GXMediaMenuView* view = controller.mediaMenuView()) {
        view->setShowListSpinner(false);
        if (view->list()) view->list()->reload();
    }
    if (empty) showNoItemsView(controller, messageKey);
    // Runs last, after the reload and the empty message, so that focus is judged on the list's new
    // content. It runs even without a list view.
    controller.updateListFocusableState();
}

void clearList(KRXRadioHistoryControllerInterface& controller) {
    GXMediaMenuView* view = controller.mediaMenuView();
    if (!view) return;
    view->setShowListSpinner(false);
    // No text takes the message away. The rows and the preview icon are not touched here.
    view->setListErrorAttributes(std::nullopt, pf::Value());
}

}  // namespace radiohistory
