/*
 * Sets the shared context factory and then registers each group of script objects through that
 * group's own installer. It keeps no state; the function is a fixed sequence of calls.
 */
#include "channels/script/KRXInstallScriptRuntime.h"

#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXInstallScriptStore.h"
#include "channels/script/KRXInstallScriptUI.h"
#include "channels/script/KRXJSContextFactory.h"
#include "channels/script/KRXJSPlayer.h"
#include "channels/script/KRXJSSlideShow.h"
#include "channels/script/KRXJSXMLHttpRequest.h"

void KRXInstallScriptRuntime() {
    KRXScriptContextFactoryInterface::setShared(&KRXJSContextFactory::shared());
    KRXInstallScriptNetworking();
    KRXInstallScriptDOM();
    KRXInstallScriptPlayer();
    KRXJSSlideShow::installGlobalObject();
    KRXInstallScriptUI();
    KRXInstallScriptStore();
}
