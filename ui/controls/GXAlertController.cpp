#include "ui/controls/GXAlertController.h"

#include "ui/controls/GXAlertControl.h"

pf::Ref<GXAlertController> GXAlertController::alertForError(const pf::Error& error) {
    auto controller = pf::make<GXAlertController>();
    controller->setView(GXAlertControl::alertForError(error));
    return controller;
}
