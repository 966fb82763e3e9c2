/*
 * Takes the search agent from the chosen control's object, builds the list of its recent searches
 * and pushes that on the application's stack.
 */
#include "ui/widgets/KRXRecentSearchSelectionHandler.h"

#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXRecentSearchesController.h"
#include "ui/widgets/KRXSearchAgent.h"

bool KRXRecentSearchSelectionHandler::handleSelectionForControl(GXControl& control) {
    pf::Ref<KRXSearchAgent> agent = control.object().objectValueAs<KRXSearchAgent>();
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    // With no agent or no stack nothing opens, but the result is still true, so the caller cannot
    // tell this from success.
    if (!agent || !stack) return true;
    auto recents = KRXRecentSearchesController::initWithSearchAgent(agent);
    recents->setListTitle(GXLocalizedString("RecentSearchesTitle"));
    stack->pushController(recents);
    return true;
}
