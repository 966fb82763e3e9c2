#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXReady.h"

#include <string>

class GXAsyncImageControl;
class GXTextControl;
namespace pf {
class Notification;
}

// A head-to-head banner: a background picture, the two teams' pictures at the ends and a centre
// text between them. It stays hidden until each of its three pictures has loaded or failed, then
// shows itself (a failed or missing picture left empty) and announces that it is ready, once.
class KRXGameVersusPreview : public GXControl, public GXReady {
public:
    KRXGameVersusPreview();

    GXAsyncImageControl* backgroundImageControl() const { return _backgroundImageControl.get(); }
    GXAsyncImageControl* leftImageControl() const { return _leftImageControl.get(); }
    GXAsyncImageControl* rightImageControl() const { return _rightImageControl.get(); }
    GXTextControl* centerTextControl() const { return _centerTextControl.get(); }

    std::string centerText() const;
    void setCenterText(const std::string& text);

    void getReady() override;
    bool isReady() const override { return _ready; }

    void layoutSubcontrols() override;

protected:
    ~KRXGameVersusPreview() override;

private:
    void _install(pf::Ref<GXAsyncImageControl>& held);
    void _settle(GXAsyncImageControl* control);
    void _imageLoaded(pf::Notification* notification);

    pf::Ref<GXAsyncImageControl> _backgroundImageControl, _leftImageControl, _rightImageControl;
    pf::Ref<GXTextControl> _centerTextControl;
    // The picture controls that have neither loaded nor failed yet.
    std::vector<GXAsyncImageControl*> _outstanding;
    bool _ready = false;
};
