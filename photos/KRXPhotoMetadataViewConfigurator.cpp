/*
 * Creates both parts up front and passes each switch on to whichever of them is set. The fade is
 * installed as a layer action for "sublayers", so the parts need no animation code of their own
 * when they add or remove views.
 */
#include "photos/KRXPhotoMetadataViewConfigurator.h"

#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "platform/graphics/TransitionAnimation.h"

KRXPhotoMetadataViewConfigurator::KRXPhotoMetadataViewConfigurator()
    : _headerPart(pf::make<KRXPhotoMetadataHeaderView>()), _commentsPart(pf::make<KRXPhotoMetadataCommentView>()) {
    // The flag starts out false, so this call passes the equality check and installs the fade,
    // with the duration still 0.
    setFadeTransitionEnabled(true);
}

KRXPhotoMetadataViewConfigurator::~KRXPhotoMetadataViewConfigurator() = default;

void KRXPhotoMetadataViewConfigurator::setHeaderPart(pf::Ref<KRXPhotoMetadataHeaderView> part) {
    _headerPart = std::move(part);
}

void KRXPhotoMetadataViewConfigurator::setCommentsPart(pf::Ref<KRXPhotoMetadataCommentView> part) {
    _commentsPart = std::move(part);
}

void KRXPhotoMetadataViewConfigurator::setFadeTransitionEnabled(bool enabled) {
    if (enabled == _fadeTransitionEnabled) return;
    _fadeTransitionEnabled = enabled;
    pf::Value actions;
    if (enabled) {
        auto fade = pf::TransitionAnimation::animation();
        fade->setType(kPFTransitionFade);
        // The duration is read only here; a later setFadeTransitionDuration counts from the next
        // time the fade is switched on.
        fade->setDuration(_fadeTransitionDuration);
        actions = pf::Value::dictionary({{"sublayers", pf::Value(fade)}});
    }
    if (_headerPart) _headerPart->setActions(actions);
    if (_commentsPart) _commentsPart->setActions(actions);
}

bool KRXPhotoMetadataViewConfigurator::displayDisabled() const {
    // The header answers for both parts; without a header the result is false.
    return _headerPart && _headerPart->displayDisabled();
}

void KRXPhotoMetadataViewConfigurator::setDisplayDisabled(bool disabled) {
    if (_headerPart) _headerPart->setDisplayDisabled(disabled);
    if (_commentsPart) _commentsPart->setDisplayDisabled(disabled);
}
