#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXResponder.h"

#include <mutex>
#include <optional>
#include <string>

class GXMerchant;
class KRXJSContext;

// Runs a property-list item's "event-handlers" ({"select" | "play" | "hold-select": an action
// dictionary or a list of them}) through the action table when its control is selected, played
// or held.
class KRXFeedItemEventDelegate final : public pf::Object, public GXEventDelegate, public GXSelectionHandler {
public:
    // Null unless the value is a dictionary.
    static pf::Ref<KRXFeedItemEventDelegate> feedItemDelegateWithEventHandlers(const pf::Value& handlers);
    explicit KRXFeedItemEventDelegate(pf::Value eventDictionary) : _eventDictionary(std::move(eventDictionary)) {}

    const pf::Value& eventDictionary() const { return _eventDictionary; }
    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);

    // Handled when at least one action ran.
    bool gxEventActionWithControl(GXEvent& event, GXControl& control) override;
    bool handleSelectionForControl(GXControl& control) override;
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override;

private:
    pf::Value _eventDictionary;
    mutable std::mutex _lock;
    pf::Ref<GXMerchant> _merchant;
};

// Runs an XML item's "onSelect", "onPlay" or "onHoldSelect" script in the page's context.
class KRXFeedItemScriptEventDelegate final : public pf::Object, public GXEventDelegate, public GXSelectionHandler {
public:
    KRXFeedItemScriptEventDelegate(pf::Ref<KRXJSContext> context, std::optional<std::string> onSelect,
                                   std::optional<std::string> onPlay, std::optional<std::string> onSelectHold);

    const pf::Ref<KRXJSContext>& javaScriptContext() const { return _javaScriptContext; }

    bool gxEventActionWithControl(GXEvent& event, GXControl& control) override;
    bool handleSelectionForControl(GXControl& control) override;
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override;

private:
    pf::Ref<KRXJSContext> _javaScriptContext;
    std::optional<std::string> _onPlayJavaScript;
    std::optional<std::string> _onSelectJavaScript;
    std::optional<std::string> _onSelectHoldJavaScript;
};
