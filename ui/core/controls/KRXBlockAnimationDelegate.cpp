/*
 * Delivers an animation's start and stop to stored handlers and empties both at the stop, so a
 * second stop calls nothing.
 */
#include "ui/core/controls/KRXBlockAnimationDelegate.h"

pf::Ref<KRXBlockAnimationDelegate> KRXBlockAnimationDelegate::initWithEndHandler(EndHandler end) {
    return initWithBeginHandlerEndHandler(nullptr, std::move(end));
}

pf::Ref<KRXBlockAnimationDelegate> KRXBlockAnimationDelegate::initWithBeginHandlerEndHandler(
    BeginHandler begin, EndHandler end) {
    // A begin handler alone gives no delegate.
    if (!end) return nullptr;
    return pf::make<KRXBlockAnimationDelegate>(std::move(begin), std::move(end));
}

KRXBlockAnimationDelegate::KRXBlockAnimationDelegate(BeginHandler begin, EndHandler end)
    : _beginHandler(std::move(begin)), _endHandler(std::move(end)) {}

KRXBlockAnimationDelegate::~KRXBlockAnimationDelegate() = default;

void KRXBlockAnimationDelegate::animationDidStart(pf::Animation& animation) {
    if (_beginHandler) _beginHandler(animation);
}

void KRXBlockAnimationDelegate::animationDidStopFinished(pf::Animation& animation, bool finished) {
    // Clearing the handlers or running the end handler may release the last outside reference to
    // this delegate.
    pf::Ref<KRXBlockAnimationDelegate> protectedThis(this);
    // The handlers may capture what owns the animation; clearing them breaks that cycle.
    EndHandler end = std::move(_endHandler);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // a repeated stop might call it.
    _endHandler = nullptr;
    _beginHandler = nullptr;
    if (end) end(animation, finished);
}
