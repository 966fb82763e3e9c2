#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMenuItem;

// A row together with what its owner does with it: the message that fills the preview beside the
// list, the message Select sends and the object that goes with that message. Messages are kept
// without a receiver; the owner sends them to whom it chooses.
class GXMenuItemMediator final : public pf::Object {
public:
    // A message without its receiver. Sent to an object of the class it was made for, it runs the
    // member (with the object given, where the member takes one) and answers true; sent to any
    // other object it does nothing and answers false.
    using Selector = std::function<bool(pf::Object& receiver, const pf::Value& object)>;
    template <typename T>
    static Selector selector(void (T::*member)(const pf::Value& object)) {
        return [member](pf::Object& receiver, const pf::Value& object) {
            auto* target = dynamic_cast<T*>(&receiver);
            if (!target) return false;
            (target->*member)(object);
            return true;
        };
    }
    template <typename T>
    static Selector selector(void (T::*member)()) {
        return [member](pf::Object& receiver, const pf::Value&) {
            auto* target = dynamic_cast<T*>(&receiver);
            if (!target) return false;
            (target->*member)();
            return true;
        };
    }

    explicit GXMenuItemMediator(pf::Ref<GXMenuItem> menuItem);
    static pf::Ref<GXMenuItemMediator> mediatorWithMenuItem(pf::Ref<GXMenuItem> menuItem);

    pf::Ref<GXMenuItem> menuItem() const;
    const Selector& mediaPreviewSelector() const { return _mediaParadeSelector; }
    void setMediaPreviewSelector(Selector selector) { _mediaParadeSelector = std::move(selector); }
    const Selector& menuActionSelector() const { return _menuSelector; }
    void setMenuActionSelector(Selector selector) { _menuSelector = std::move(selector); }
    // The object replaces the one kept before.
    void setMenuActionSelectorWithObject(Selector selector, pf::Value object);
    const pf::Value& object() const { return _object; }

private:
    ~GXMenuItemMediator() override;

    const pf::Ref<GXMenuItem> _menuItem;
    Selector _mediaParadeSelector;
    Selector _menuSelector;
    pf::Value _object;
};
