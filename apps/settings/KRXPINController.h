#pragma once

#include "apps/settings/SettingsPINEntryView.h"
#include "settings/setup/KRXPINScreenInterface.h"
#include "ui/controllers/GXViewController.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A screen for entering a numeric code, or showing one for the user to copy or confirm. It hands
// the outcome to its caller's blocks and checks nothing; the caller pops it or asks for another
// try. Menu leaves it without calling either block. Main thread.
class KRXPINController : public GXViewController, public SettingsPINEntryViewDelegate {
public:
    KRXPINController(uint32_t numDigits, bool userEditable, const std::string& title, const std::string& prompt,
                     const std::optional<std::string>& initialPINCode, bool hideDigits);

    using EntryCompleteBlock = std::function<void(const std::string& code)>;
    using VerifiedBlock = std::function<void()>;
    const EntryCompleteBlock& pinEntryCompleteBlock() const { return _pinEntryCompleteBlock; }
    void setPinEntryCompleteBlock(EntryCompleteBlock block) { _pinEntryCompleteBlock = std::move(block); }
    const VerifiedBlock& pinVerifiedByUserBlock() const { return _pinVerifiedByUserBlock; }
    void setPinVerifiedByUserBlock(VerifiedBlock block) { _pinVerifiedByUserBlock = std::move(block); }
    SettingsPINEntryView* pinView() const { return _pinView.get(); }

    // A running screen saver ends and the idle time before the next starts afresh.
    void wasPushed() override;
    void pinFailedTryAgainWithTitlePrompt(const std::string& title, const std::string& prompt);

    // SettingsPINEntryViewDelegate
    void pinEntryComplete(const std::string& code) override;
    void pinVerifiedByUser() override;

    // Makes these screens for the layers below, from start-up.
    static void installScreenInterface();

protected:
    ~KRXPINController() override;

private:
    pf::Ref<SettingsPINEntryView> _pinView;
    EntryCompleteBlock _pinEntryCompleteBlock;
    VerifiedBlock _pinVerifiedByUserBlock;
};
