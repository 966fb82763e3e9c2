#pragma once

#include "settings/network/KRXHXPasswordEntryController.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

class GXHarbexNetwork;

// The choice of the form a WEP password is typed in: as it stands, as 128-bit hexadecimal digits
// (on the hexadecimal keyboard) or as 128-bit ASCII text. The password then goes on, in the form
// the Wi-Fi service reads for that choice, to the delegate.
class KRXHXWEPPasswordMenuController final : public GXMenuController,
                                             public GXMenuListItemProvider,
                                             public KRXHXPasswordEntryDelegate {
public:
    enum PasswordType : int64_t { kPlain = 0, kHex128 = 1, kASCII128 = 2 };

    KRXHXWEPPasswordMenuController(pf::Ref<GXHarbexNetwork> network, pf::IWeak<KRXHXPasswordEntryDelegate> delegate);
    static pf::Ref<KRXHXWEPPasswordMenuController> initForNetwork(pf::Ref<GXHarbexNetwork> network,
                                                                 pf::IWeak<KRXHXPasswordEntryDelegate> delegate);

    int64_t passwordType() const { return _passwordType; }
    GXHarbexNetwork* network() const { return _network.get(); }
    // The password as the Wi-Fi service takes it for a form.
    static std::string passwordForType(const std::string& typed, int64_t type);

    int64_t itemCount() override { return 3; }
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    void itemSelected(int64_t index) override;
    void passwordEntered(const std::string& password, GXHarbexNetwork& network) override;

private:
    ~KRXHXWEPPasswordMenuController() override;

    pf::Ref<GXHarbexNetwork> _network;
    pf::IWeak<KRXHXPasswordEntryDelegate> _delegate;
    int64_t _passwordType = kPlain;
};
