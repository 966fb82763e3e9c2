/*
 * Answers the document controller on behalf of a control built elsewhere: the control goes out
 * unchanged as the view, the shared null-audio marker leaves the background audio playing, and
 * loading completes within the call.
 */
#include "channels/markupapps/KRXAppProxyViewController.h"

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "ui/core/controls/GXControl.h"

KRXAppProxyViewController::KRXAppProxyViewController(pf::Ref<GXControl> view) : _proxyView(std::move(view)) {}

KRXAppProxyViewController::~KRXAppProxyViewController() = default;

pf::Ref<GXControl> KRXAppProxyViewController::view() { return _proxyView; }

pf::Ref<pf::Object> KRXAppProxyViewController::backgroundAudio() { return KRXAppNullAudio(); }

void KRXAppProxyViewController::loadWithCompletion(std::function<void()> completion) {
    if (completion) completion();
}

KRXAppDocumentController* KRXAppProxyViewController::parentController() const {
    // The strong reference ends with this call, so the returned pointer keeps nothing alive.
    return _parentController.strongRef().get();
}

void KRXAppProxyViewController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}
