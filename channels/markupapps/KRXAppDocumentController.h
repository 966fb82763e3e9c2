#pragma once

#include "platform/markupkit/LKAppDocument.h"
#include "ui/controllers/GXViewController.h"

class GXAlertController;
class KRXAppBackgroundPlayer;
class KRXAppInfo;
class KRXAppViewController;

// The local error of a document whose template makes no screen.
inline constexpr const char* KRXAppDocumentErrorDomain = "KRXAppDocumentErrorDomain";
inline constexpr int64_t kKRXAppDocumentErrorNoControl = 1;
// The shell's document schema is missing or unusable, so no document is shown.
inline constexpr int64_t kKRXAppDocumentErrorNoSchema = 2;
// A media screen (slideshow, playlist, store item) found nothing it could play or show.
inline constexpr int64_t kKRXAppDocumentErrorNothingToShow = 3;

// Posted when a document's template screen is shown; object: the document controller.
inline constexpr const char* KRXAppDocumentDidAppearNotification = "KRXAppDocumentDidAppearNotification";

// One document of a markup application on the application's stack: it shows the template
// screen the control factory makes of the document's template, keeps the application's
// background audio in step with it, and tells the document of its life on screen. Main thread.
class KRXAppDocumentController final : public GXViewController, public LKAppDocumentDelegate {
public:
    KRXAppDocumentController(pf::Ref<KRXAppInfo> appInfo, pf::Ref<LKAppDocument> appDocument,
                             const pf::Ref<KRXAppBackgroundPlayer>& bgPlayer);

    const pf::Ref<LKAppDocument>& appDocument() const { return _appDocument; }
    const pf::Ref<KRXAppInfo>& appInfo() const { return _appInfo; }
    pf::Ref<KRXAppBackgroundPlayer> bgPlayer() const { return _bgPlayer.strongRef(); }
    const pf::Ref<pf::Object>& templateControl() const { return _templateControl; }
    const pf::IRef<KRXAppViewController>& viewController() const { return _viewController; }
    bool viewNeedsLoad() const { return _viewNeedsLoad; }
    bool viewNeedsRefresh() const { return _viewNeedsRefresh; }
    const std::string& identifier() const { return _identifier; }

    // GXController
    void wasPushed() override;
    void wasPopped() override;
    void wasBuried() override;
    void wasExhumed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void _handleWindowMaxBoundsChanged(pf::Notification* notification) override;

    // LKAppDocumentDelegate
    void documentDidUpdate(LKAppDocument* document) override;

    // The alert an application shows when it cannot: the channel's name in the text, the error's
    // description only on internal builds and for the user's own sites; none without any text.
    static pf::Ref<GXAlertController> alertForAppInfoError(const KRXAppInfo* appInfo, const pf::Ref<pf::Error>& error);
    // For a screen that has nothing to show after all: the document shows that alert instead of
    // staying blank, and Menu leaves it as any document.
    void showErrorAlert(const pf::Ref<pf::Error>& error);

private:
    ~KRXAppDocumentController() override;

    void _updateFromAppDocument();
    void _configureWithUpdate(bool update);
    void finishConfiguringWithUpdate(bool update);
    void refreshNowOrWhenActivated();
    pf::Ref<GXControl> _alertViewWithError(const pf::Ref<pf::Error>& error) const;

    const pf::Ref<KRXAppInfo> _appInfo;
    const pf::Ref<LKAppDocument> _appDocument;
    const pf::Weak<KRXAppBackgroundPlayer> _bgPlayer;
    pf::Ref<pf::Object> _templateControl;
    pf::IRef<KRXAppViewController> _viewController;
    bool _viewNeedsLoad = false;
    bool _viewNeedsRefresh = false;
    bool _madeNoControl = false;
    std::string _identifier;
};
