#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"

#include <cstdint>
#include <optional>
#include <string>

class GXOptionDialog;
class SettingsRemoteLearningView;
namespace pf {
class Notification;
}

// The typing history the remote-name dialog offers: names given to learned remotes.
inline constexpr const char* kSettingsTextEntryHistoryClient = "com.zelto.vimmera.settings";
inline constexpr const char* kSettingsLearnRemoteNameBehavior = "com.zelto.vimmera.settings.learnremotename";

// Teaches the infrared receiver another remote, one button at a time: the screen names a button,
// the user holds it on the other remote and the receiver captures its code. A new remote is then
// named and may go on to the extended buttons; a learned remote can have its basic or extended
// buttons learned again. The receiver is left learning nothing whichever way the screen goes.
// Main thread.
class SettingsRemoteLearningController : public GXViewController {
public:
    struct Button {
        const char* nameKey;
        const char* picture;
        uint32_t usagePage;
        uint32_t usage;
    };
    static constexpr int32_t kButtonCount = 15;
    static constexpr int32_t kLastBasicButton = 5;
    static const Button& button(int32_t index);

    SettingsRemoteLearningController();

    // Before the push, for a learned remote: its extended buttons, or its basic ones again.
    void setRemoteSetToEditForExtendedCodes(const pf::Value& remote, bool extended);

    // The remote-name dialog, run modally: the typed name, or none when left with Menu.
    static std::optional<std::string> runRemoteNameDialog(const std::string& initialText);

    SettingsRemoteLearningView* learningView() const;
    int32_t currentLearningButton() const { return _currentLearningButton; }
    const pf::Value& remoteDictionary() const { return _remoteDictionary; }

    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    bool gxEventAction(GXEvent& event) override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    std::string _defaultCustomName() const;

protected:
    ~SettingsRemoteLearningController() override;

private:
    void _startLearningCurrentButton();
    void _advanceToNextLearningButton();
    bool _goToPreviousLearningButton();
    void _beginExtendedRemoteSetup();
    void _nameCustomRemoteSet();
    void _showBasicCompleteMessage();
    void _showButtonExistsMessage();
    void _buttonExistsOptionSelected(GXOptionDialog& dialog);
    void _showBasicCompleteMessageOptionSelected(GXOptionDialog& dialog);
    void _removeSelf();
    pf::Value _dictionaryForRemoteWithName(const std::string& name) const;
    pf::Value _dictionaryForRemoteWithUUID(const std::string& uuid) const;

    void _process3rdPartyProgress(pf::Notification* notification);
    void _process3rdPartyCaptureDone(pf::Notification* notification);
    void _process3rdPartySuccess(pf::Notification* notification);
    void _process3rdPartyDuplicate(pf::Notification* notification);
    void _process3rdPartyError(pf::Notification* notification);

    pf::Ref<SettingsRemoteLearningView> _view;
    pf::Value _remoteDictionary;
    int32_t _currentLearningButton = 0;
    int32_t _firstLearningButton = 0;
    int32_t _lastLearningButton = kLastBasicButton;
    bool _editingExtendedCodes = false;
    bool _reRecordingBasicButtons = false;
    bool _showingBasicSetupCompleteMessage = false;
    bool _showingButtonExistsMessage = false;
    bool _observing = false;
};
