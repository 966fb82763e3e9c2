#pragma once

#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXJSPopUpMenuControlInterface.h"
#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <functional>
#include <vector>

class KRXFeedDocument;
class KRXFeedElement;
class KRXJSContext;

// The native side of a script `PopupMenu`: a context menu over the screen whose entries come
// from a pop-up-menu page. While the menu is up the script object is protected; when the user
// closes it (or the context goes) the object's `onCancel` runs once and the protection ends.
// The menu is its own provider and control factory, so a page update of its document replaces
// the entries in place.
class KRXJSPopUpMenuControl final : public pf::Object,
                                    public KRXJSObject,
                                    public KRXJSPopUpMenuControlInterface,
                                    public KRXUpdatable,
                                    public GXProvider,
                                    public GXControlFactory,
                                    public GXContextMenuControlDelegate {
public:
    explicit KRXJSPopUpMenuControl(const pf::Ref<KRXJSContext>& context);

    // Inside the context: registers the class and answers its constructor.
    static JSObjectRef makeConstructor(JSContextRef js);
    // The maker of context-menu sessions: the menu and its script object, which `completion`
    // gets inside the context.
    static pf::IRef<KRXJSPopUpMenuControlInterface> initWithContextCompletionHandler(
        KRXJSContext& context, std::function<void(JSContextRef, JSObjectRef)> completion);
    static void installMaker();

    // Main thread: shows the page's menu unless one is up, the context has been destroyed, the
    // page is no pop-up menu or a player screen without content is in front.
    void load(const pf::Ref<KRXFeedDocument>& document);

    // KRXJSPopUpMenuControlInterface.
    bool isVisible() const override;
    void dismiss() override;
    void setDismissHandler(std::function<void()> handler) override;
    void destroyJSObject() override;

    // KRXJSObject.
    JSObjectRef jsObjectRef() const override { return _popUpMenuRef; }
    void _jsFinalize() override { _popUpMenuRef = nullptr; }

    // KRXUpdatable.
    void updateWithPropertyList(const pf::Value&) override {}
    void updateWithFeedElement(KRXFeedRootElement& element) override;

    // GXProvider.
    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

    // GXControlFactory.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForDataRequestedBy(const pf::Value& datum, GXControl* requester) const;

    // GXContextMenuControlDelegate.
    void contextMenuDidDismiss(GXContextMenuControl& menu) override;

    // Inside the context: the script object whose private data this is.
    void setJSObjectRef(JSObjectRef object) { _popUpMenuRef = object; }
    const std::vector<pf::Ref<KRXFeedElement>>& flattenedMenuElements() const { return _flattenedMenuElements; }
    GXContextMenuControl* popUpMenu() const { return _popUpMenu.strongRef().get(); }

private:
    ~KRXJSPopUpMenuControl() override;
    // Ends a shown menu: onCancel and the protection inside the context, then the dismiss handler.
    void endShownMenu();
    static std::vector<pf::Ref<KRXFeedElement>> flattenedElementsOf(KRXFeedRootElement& root);

    std::atomic<bool> _didLoadPopUpMenu{false};
    JSObjectRef _popUpMenuRef = nullptr;  // context thread
    const pf::Weak<KRXJSContext> _context;
    std::function<void()> _onDismiss;
    pf::Ref<KRXFeedDocument> _feedDocument;
    pf::Weak<GXContextMenuControl> _popUpMenu;
    std::vector<pf::Ref<KRXFeedElement>> _flattenedMenuElements;
};
