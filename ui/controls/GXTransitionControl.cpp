/*
 * Holds the wrapped content, sizes it to fill the wrapper, and supplies the completion notice and
 * the modal display call. Changing the transition flag here only stores it.
 */
#include "ui/controls/GXTransitionControl.h"

#include "platform/foundation/NotificationCenter.h"

GXTransitionControl::GXTransitionControl() { setAcceptsFocus(true); }

GXTransitionControl::~GXTransitionControl() = default;

pf::Ref<GXTransitionControl> GXTransitionControl::control() {
    return pf::make<GXTransitionControl>();
}

void GXTransitionControl::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    pf::Ref<GXControl> former = std::move(_content);
    _content = std::move(content);
    // The former content is detached only if it is still a child here, so one that has moved to
    // another parent stays there.
    if (former && former->superview() == this) former->removeFromSuperview();
}

void GXTransitionControl::setTransitionedIn(bool transitionedIn) { _transitionedIn = transitionedIn; }

void GXTransitionControl::layoutSubcontrols() {
    if (_content) _content->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void GXTransitionControl::postCompletion(const char* name) {
    // An observer may release the last outside reference while the notification is being
    // delivered.
    pf::Ref<GXTransitionControl> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
}

void GXTransitionControl::controlDidDisplayAsModalDialog() {
    if (auto* displayable = dynamic_cast<GXModalDisplayable*>(_content.get()))
        displayable->controlDidDisplayAsModalDialog();
}
