#pragma once

#include "photos/KRXHalvernController.h"
#include "photos/KRXParvelActivateMyZFController.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/lists/GXListView.h"

#include <cstdint>

class GXMediaMenuView;

// The one way into the cloud photo screens. With a cloud account signed in and a feature on it
// hands out the root screen of the mode (0 browse, 1 screen-saver choice, 2 single-photo choice);
// otherwise it is itself the screen that turns the service on: after the sign-in at once, with
// an account already there when the user chooses its one row. It then gives way to the root
// screen, in the browse mode after asking whether the personal stream should be the screen
// saver. Main thread.
class KRXParvelActivatePhotosController : public KRXParvelActivateMyZFController,
                                          public GXSecureResource,
                                          public GXListViewDataSource,
                                          public GXListViewDelegate {
public:
    static pf::Ref<GXController> appRootControllerWithMode(int64_t mode);
    // The same, with the photo chosen in the single-photo mode handed to `photoBlock`, also when
    // the root screen is only made after the sign-in.
    static pf::Ref<GXController> appRootControllerWithModePhotoBlock(int64_t mode,
                                                                     KRXHalvernController::SinglePhotoBlock photoBlock);
    explicit KRXParvelActivatePhotosController(int32_t mode);

    int32_t mode() const { return _mode; }
    bool halvernAccountOnInit() const { return _halvernAccountOnInit; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 1; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _onWasPushed() override;
    void _performActivation();

protected:
    ~KRXParvelActivatePhotosController() override;

private:
    const int32_t _mode;
    bool _halvernAccountOnInit = false;
    KRXHalvernController::SinglePhotoBlock _singlePhotoSelectionBlock;
    pf::Ref<GXMediaMenuView> _menuView;
};
