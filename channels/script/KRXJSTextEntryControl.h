#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <optional>
#include <string>

class GXMerchant;
class KRXImage;
class KRXProxyViewController;
namespace pf {
class Notification;
}

// The native side of a script `TextEntry`: one line of text (an e-mail address or a password)
// asked for in the text-entry dialog behind a wait screen that shows until the dialog's picture
// is at hand. An e-mail entry offers and records only the channel's own typing history; a
// password entry shows the typed text hidden, keeps no history and is never pre-filled.
// The fields are written by `show` on the main thread and read there only.
class KRXJSTextEntryControl final : public pf::Object {
public:
    using SubmitBlock = std::function<void(const std::string& text)>;
    using CancelBlock = std::function<void()>;
    static constexpr int32_t kTextEntryStyle = 4;
    static constexpr const char* kHistoryBehavior = "logInUserName";
    static constexpr int kHistoryMaxItems = 20;

    KRXJSTextEntryControl() = default;

    // Inside the context: registers the class and answers its constructor.
    static JSObjectRef makeConstructor(JSContextRef js);

    struct Fields {
        std::string type;
        std::optional<std::string> title, instructions, label, footnote, defaultValue, imageURL;
    };
    // Main thread: shows the entry unless one of this object is up.
    void showWithFieldsMerchantStack(const Fields& fields, pf::Ref<GXMerchant> merchant, pf::Ref<pf::Object> stack,
                                     SubmitBlock submit, CancelBlock cancel);

    bool isShowing() const;
    bool hideText() const { return _hideText; }
    KRXProxyViewController* proxyViewController() const;

private:
    ~KRXJSTextEntryControl() override;
    void onLoad(KRXProxyViewController& proxy);
    void onLoadCompletion(KRXProxyViewController& proxy);
    void onCancel();
    void imageArrived(pf::Notification* notification, bool available);
    void stopObserving();

    std::optional<std::string> _loadingImageID;
    pf::Ref<KRXImage> _image;
    bool _hideText = false;
    pf::Weak<KRXProxyViewController> _proxyViewController;
    pf::Ref<GXMerchant> _merchant;
    int32_t _textEntryStyle = kTextEntryStyle;
    Fields _fields;
    SubmitBlock _submitBlock;
    CancelBlock _cancelBlock;
    pf::Ref<pf::Object> _updatedToken;
    pf::Ref<pf::Object> _unavailableToken;
    pf::Weak<KRXProxyViewController> _waitingProxy;
};
