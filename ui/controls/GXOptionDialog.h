#pragma once

#include "ui/controllers/GXMenuController.h"
#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Error;
}

// A menu screen whose rows are plain option strings. Choosing a row sends the action to the
// target or, without one, takes the dialog off its stack. Pushed like any screen or posted.
class GXOptionDialog : public GXMenuController, public GXMenuListItemProvider {
public:
    using Action = std::function<void(GXOptionDialog& dialog)>;

    GXOptionDialog();

    // The dialog itself as target is not retained (it would keep itself alive).
    template <typename T>
    void setActionSelectorTarget(void (T::*selector)(GXOptionDialog&), T* target) {
        if (!target || !selector) {
            _delegate = nullptr;
            _actionSelector = nullptr;
            return;
        }
        _delegate = static_cast<pf::Object*>(target) == static_cast<pf::Object*>(this)
                        ? nullptr
                        : pf::Ref<pf::Object>(target);
        pf::Weak<T> weak(target);
        _actionSelector = [weak, selector](GXOptionDialog& dialog) {
            if (auto strong = weak.strongRef()) (strong.get()->*selector)(dialog);
        };
    }
    bool hasActionTarget() const { return bool(_actionSelector); }

    void addOptionText(const std::string& text);
    // The last default added is the one selected.
    void addOptionTextIsDefault(const std::string& text, bool isDefault);
    // Absent outside the rows.
    std::optional<std::string> selectedText() const;
    int64_t selectedIndex() const { return _currentSelection; }
    const std::vector<std::string>& options() const { return _options; }

    const std::string& tagString() const { return _tagString; }
    void setTag(std::string tag) { _tagString = std::move(tag); }
    const pf::Value& userInfo() const { return _userInfo; }
    void setUserInfo(pf::Value userInfo) { _userInfo = std::move(userInfo); }

    float listVerticalOffset() override;
    // The default option is selected as it is added; a push keeps it.
    int64_t defaultIndex() const override { return -1; }

    int64_t itemCount() override { return int64_t(_options.size()); }
    float heightForRow(int64_t) override { return 0; }
    bool rowSelectable(int64_t) override { return true; }
    std::optional<std::string> titleForRow(int64_t row) override;
    pf::Ref<GXControl> itemForRow(int64_t row) override;

    bool _itemSelected(GXControl& control) override;
    void _setSelectedIndex(int64_t index) { _currentSelection = index; }

protected:
    ~GXOptionDialog() override;
    void sendAction();

private:
    std::string _tagString;
    int64_t _currentSelection = 0;
    pf::Value _userInfo;
    std::vector<std::string> _options;
    pf::Ref<pf::Object> _delegate;
    Action _actionSelector;
};

// An option dialog posted modally: runModal returns the index chosen, the cancel index on Menu
// or the auto-dismiss index when the framework closes it.
class GXModalOptionDialog : public GXOptionDialog, public KRXAutoDismissable {
public:
    GXModalOptionDialog() : GXModalOptionDialog(true) {}
    explicit GXModalOptionDialog(bool allowMenuButton);

    int64_t runModal();
    void setCancelIndex(int64_t index) { _cancelIdx = index; }
    int64_t cancelIndex() const { return _cancelIdx; }

    bool gxEventAction(GXEvent& event) override;
    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;
    void _done(GXOptionDialog& dialog);

protected:
    ~GXModalOptionDialog() override;

private:
    int64_t _cancelIdx = -1;
    int64_t _autoDismissIdx = -1;
    bool _allowMenuButton = true;
    bool _allowAutoDismiss = true;
};

// The common modal alerts: up to three buttons under a title and two texts, an error with an
// "OK" button, a delete confirmation. Each post returns the chosen button's position (0 for the
// first button asked for) once the alert has been dismissed.
class GXOptionAlertControl : public GXOptionDialog, public KRXAutoDismissable {
public:
    GXOptionAlertControl();

    static int64_t postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int64_t defaultFocus, const std::optional<std::string>& identifier, int64_t cancelIndex,
        bool allowAutoDismiss, int64_t autoDismissIndex);
    static int64_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int64_t defaultFocus, const std::optional<std::string>& identifier);
    static void postError(const pf::Error& error);
    static void postErrorIdentifier(const pf::Error& error, const std::string& identifier);
    // 1 when the user confirms; 0 for Cancel or Menu.
    static int64_t postDeleteConfirmationWithName(const std::optional<std::string>& name);
    static int64_t postDeleteConfirmationWithNameIdentifier(const std::optional<std::string>& name,
                                                            const std::optional<std::string>& identifier);

    void setCancelIndex(int64_t index) { _cancelIdx = index; }
    int64_t cancelIndex() const { return _cancelIdx; }
    bool gxEventAction(GXEvent& event) override;
    bool _itemSelected(GXControl& control) override;
    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;

protected:
    ~GXOptionAlertControl() override;

private:
    int64_t _cancelIdx = 0;
    bool _allowAutoDismiss = false;
    int64_t _autoDismissIdx = 0;
};

// A fresh identifier for a posted dialog.
std::string GXFreshDialogIdentifier();
