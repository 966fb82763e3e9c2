#pragma once

#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextField.h"

#include <string>

class GXHarbexNetwork;

// Told the password typed for a network.
class KRXHXPasswordEntryDelegate {
public:
    virtual void passwordEntered(const std::string& password, GXHarbexNetwork& network) = 0;

protected:
    ~KRXHXPasswordEntryDelegate() = default;
};

// The entry of a network's password: the typed characters are never shown nor kept in a
// history, and the field always starts empty. It checks nothing of what is typed (a wrong
// password comes back as a failed join) and never pops itself.
class KRXHXPasswordEntryController final : public GXTextEntryController, public GXTextFieldDelegate {
public:
    KRXHXPasswordEntryController(pf::Ref<GXHarbexNetwork> network, bool acceptOnlyHex,
                                 pf::IWeak<KRXHXPasswordEntryDelegate> delegate);
    static pf::Ref<KRXHXPasswordEntryController> initForNetwork(pf::Ref<GXHarbexNetwork> network, bool acceptOnlyHex,
                                                               pf::IWeak<KRXHXPasswordEntryDelegate> delegate);

    GXHarbexNetwork* network() const { return _network.get(); }

    void textDidEndEditing(GXTextFieldControl& field) override;

private:
    ~KRXHXPasswordEntryController() override;

    pf::Ref<GXHarbexNetwork> _network;
    pf::IWeak<KRXHXPasswordEntryDelegate> _delegate;
};
