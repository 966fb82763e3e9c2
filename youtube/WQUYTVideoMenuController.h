#pragma once

#include "platform/services/KRXImage.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/lists/GXListView.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTMediaAsset.h"

class WQUYTCenteredMenuView;

// What the options and rating menus of a video share: the centred menu titled with the video
// over the blurred frame, a loader for the account actions they send, and the channel's sign-in
// in their place while nobody is signed in.
class WQUYTVideoMenuController : public GXViewController,
                                 public GXSecureResource,
                                 public WQUYTDocumentLoaderDelegate,
                                 public GXListViewDataSource,
                                 public GXListViewDelegate {
public:
    const pf::Ref<WQUYTMediaAsset>& asset() const { return _asset; }
    const pf::Ref<WQUYTCenteredMenuView>& menuView() const { return _menuView; }
    const pf::Ref<WQUYTDocumentLoader>& documentLoader() const { return _documentLoader; }

    bool isNetworkDependent() override { return true; }
    // The sign-in for no particular account of the channel; it shows nothing once signed in.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

protected:
    WQUYTVideoMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage);
    ~WQUYTVideoMenuController() override;

    GXListView& list() const;
    void reloadList() { list().reload(); }

private:
    pf::Ref<WQUYTMediaAsset> _asset;
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTCenteredMenuView> _menuView;
};
