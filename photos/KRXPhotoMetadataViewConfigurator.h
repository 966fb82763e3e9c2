#pragma once

#include "platform/base/Object.h"

class KRXPhotoMetadataCommentView;
class KRXPhotoMetadataHeaderView;

// Pairs the two parts of the metadata under the centre photo, the header and the comments, and
// switches them together: shown or not, and whether a change of what they show cross-fades.
// Main thread.
class KRXPhotoMetadataViewConfigurator final : public pf::Object {
public:
    KRXPhotoMetadataViewConfigurator();

    KRXPhotoMetadataHeaderView* headerPart() const { return _headerPart.get(); }
    void setHeaderPart(pf::Ref<KRXPhotoMetadataHeaderView> part);
    KRXPhotoMetadataCommentView* commentsPart() const { return _commentsPart.get(); }
    void setCommentsPart(pf::Ref<KRXPhotoMetadataCommentView> part);
    bool fadeTransitionEnabled() const { return _fadeTransitionEnabled; }
    // Switching on gives both parts a fade of the current duration for every change of their
    // subviews; switching off takes it away.
    void setFadeTransitionEnabled(bool enabled);
    double fadeTransitionDuration() const { return _fadeTransitionDuration; }
    void setFadeTransitionDuration(double duration) { _fadeTransitionDuration = duration; }
    bool displayDisabled() const;
    void setDisplayDisabled(bool disabled);

private:
    ~KRXPhotoMetadataViewConfigurator() override;

    pf::Ref<KRXPhotoMetadataHeaderView> _headerPart;
    pf::Ref<KRXPhotoMetadataCommentView> _commentsPart;
    bool _fadeTransitionEnabled = false;
    double _fadeTransitionDuration = 0;
};
