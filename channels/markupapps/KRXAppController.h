#pragma once

#include "platform/markupkit/LKAppInterfaces.h"
#include "ui/controllers/GXViewController.h"

#include <string>

class GXControllerStack;
class KRXAppBackgroundPlayer;
class KRXAppDocumentController;
class KRXAppInfo;
class LKAppContext;
class LKDOMSchema;

// The root screen of a markup application. It runs the kit's app context for the application,
// answers it as delegate, device and navigation, and shows the documents the script pushes on a
// controller stack of the application's own. Main thread, except where a call says otherwise.
class KRXAppController final : public GXViewController,
                               public LKAppContextDelegate,
                               public LKAppDeviceConfig,
                               public LKAppNavigationController {
public:
    // None without an app info, or when the kit makes no context.
    [[nodiscard]] static pf::Ref<KRXAppController> initWithAppInfo(pf::Ref<KRXAppInfo> appInfo);

    const pf::Ref<KRXAppInfo>& appInfo() const { return _appInfo; }
    GXControllerStack* appStack() const { return _appStack.get(); }
    const pf::Ref<LKAppContext>& appContext() const { return _appContext; }
    const pf::Ref<KRXAppBackgroundPlayer>& bgPlayer() const { return _bgPlayer; }

    // GXController
    void wasPushed() override;
    void wasPopped() override;
    void controlWasDeactivated() override;

    bool shouldAllowRemoteInspectionForAppContext() const;

    // LKAppContextDelegate
    pf::IRef<LKAppDeviceConfig> deviceConfigForContext(LKAppContext* context) override;
    pf::IRef<LKAppNavigationController> navigationControllerForContext(LKAppContext* context) override;
    void appContextDidFailWithError(LKAppContext* context, const pf::Ref<pf::Error>& error) override;
    void appContextDidStopWithOptions(LKAppContext* context, const pf::Value& options) override;
    void appContextEvaluateAppJavaScriptInContext(LKAppContext* context,
                                                  const pf::Ref<LKScriptContext>& scriptContext) override;
    bool appContextValidateDOMDocumentInContextError(LKAppContext* context, const pf::Ref<LKAppDocument>& document,
                                                     const pf::Ref<LKScriptContext>& scriptContext,
                                                     pf::Ref<pf::Error>* error) override;

    // LKAppDeviceConfig: read when asked, never kept.
    int64_t preferredVideoFormat() const override;
    int64_t preferredVideoPreviewFormat() const override;
    pf::Size screenSize() const override;
    bool isTimeZoneSet() const override;
    std::string timeZone() const override;
    std::string systemLanguage() const override;
    std::string storeFrontCountryCode() const override;

    // LKAppNavigationController
    void pushDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Value& options) override;
    void insertDocumentBeforeDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Ref<LKAppDocument>& before,
                                             const pf::Value& options) override;
    void replaceDocumentWithDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Ref<LKAppDocument>& with,
                                            const pf::Value& options) override;
    void popDocument() override;
    void popToDocument(const pf::Ref<LKAppDocument>& document) override;
    void popToRootDocument() override;
    void removeDocument(const pf::Ref<LKAppDocument>& document) override;
    void clear() override {}
    std::vector<pf::Ref<LKAppDocument>> documents() const override;

    // The question an application's screen saver asks; `answer` gets YES for the first row.
    static void _showScreenSaverPromptWithScreenSaverName(const std::string& name, std::function<void(bool)> answer);

    // The schema documents are checked against, read from the bundle on first use; none when the
    // resource is missing or unusable (nothing is kept, so the next use reads it again).
    pf::Ref<LKDOMSchema> schema();

    explicit KRXAppController(pf::Ref<KRXAppInfo> appInfo);

private:
    ~KRXAppController() override;

    void handleStackBankrupt();
    void showFailureWithError(const pf::Ref<pf::Error>& error);
    pf::Ref<KRXAppDocumentController> documentControllerFor(const pf::Ref<LKAppDocument>& document);
    // The first controller from the bottom of the application's stack showing the document.
    pf::Ref<GXController> controllerForDocument(const pf::Ref<LKAppDocument>& document) const;
    void installScreenSaverFunctions(const pf::Ref<LKScriptContext>& scriptContext);

    const pf::Ref<KRXAppInfo> _appInfo;
    pf::Ref<GXControllerStack> _appStack;
    pf::Ref<LKAppContext> _appContext;
    pf::Ref<KRXAppBackgroundPlayer> _bgPlayer;
    pf::Ref<LKDOMSchema> _schema;
    pf::Ref<pf::Object> _bankruptObserver;
    // Keeps the controller alive as the delegate of a context it popped until the context stopped.
    pf::Ref<KRXAppController> _strongDelegate;
};
