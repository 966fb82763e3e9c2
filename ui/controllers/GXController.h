#pragma once

#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GXContentController;
class GXControllerStack;
class GXProvider;

namespace pf {
class Notification;
}

// Label given to depth-limited controllers that name no label of their own.
inline constexpr const char* kGXStackDepthLimitedLabel = "GXStackDepthLimited";

// One screen of the shell. The controller stack puts it on top, covers it (buried), uncovers it
// (exhumed) and takes it off (popped), and asks it before doing so whether it may be removed,
// whether it needs the network and how the change should look. A held centre button brings up
// the context menu whose entries the screen provides. Main thread only.
class GXController : public GXControl, public GXContextMenuControlDelegate {
public:
    using LifecycleBlock = std::function<void(GXController& controller)>;

    GXController();
    // A content controller with the control as its only child.
    static pf::Ref<GXContentController> controllerWithContentControl(pf::Ref<GXControl> control);

    // Labels by which the stack finds the controller.
    void addLabel(const std::string& label);
    void removeLabel(const std::string& label);
    bool isLabelled(std::string_view label) const;
    const std::set<std::string, std::less<>>& labels() const { return _labels; }

    // Set only by the stack.
    GXControllerStack* stack() const;
    void setStack(GXControllerStack* stack);
    bool topOfStack() const;

    bool depthLimited() const { return _depthLimited; }
    // Turning it off also forgets the limit and the label.
    void setDepthLimited(bool limited);
    // How many controllers with the depth label may stay; 0 stands for 3.
    int32_t maxDepthLimit() const { return _maxDepthLimit; }
    void setMaxDepthLimit(int32_t limit) { _maxDepthLimit = limit; }
    const std::string& depthLimitLabel() const { return _depthLimitLabel; }
    void setDepthLimitLabel(std::string label) { _depthLimitLabel = std::move(label); }

    const std::string& title() const { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    bool showsHeader() const { return _showsHeader; }
    void setShowsHeader(bool shows) { _showsHeader = shows; }

    const LifecycleBlock& wasPushedBlock() const { return _wasPushedBlock; }
    void setWasPushedBlock(LifecycleBlock block) { _wasPushedBlock = std::move(block); }
    const LifecycleBlock& wasPoppedBlock() const { return _wasPoppedBlock; }
    void setWasPoppedBlock(LifecycleBlock block) { _wasPoppedBlock = std::move(block); }
    const LifecycleBlock& wasBuriedBlock() const { return _wasBuriedBlock; }
    void setWasBuriedBlock(LifecycleBlock block) { _wasBuriedBlock = std::move(block); }
    const LifecycleBlock& wasExhumedBlock() const { return _wasExhumedBlock; }
    void setWasExhumedBlock(LifecycleBlock block) { _wasExhumedBlock = std::move(block); }

    std::string description() const override;

    // Told by the stack; subclasses that override them call the base.
    virtual void wasPushed();
    virtual void wasPopped();
    virtual void wasBuried();
    virtual void wasExhumed();

    // What the stack and the dialogs ask; the defaults suit most screens.
    virtual bool canBeRemovedFromStack() { return true; }
    virtual bool isNetworkDependent() { return false; }
    virtual bool recreateOnReselect() { return false; }
    virtual bool isValidAfterDataUpdate() { return true; }
    virtual std::string transitionType() const;
    virtual bool suppressAutoDismissableDialogs() { return false; }

    // The context menu's entries; none or empty means the screen has no context menu.
    virtual std::vector<pf::IRef<GXProvider>> providersForContextMenu() { return {}; }
    // A Cancel entry appended to the menu; null leaves it out.
    virtual pf::IRef<GXProvider> cancelProviderForContextMenu();
    virtual GXControl* controlForContextMenuStart() { return nullptr; }
    virtual GXControl* controlForContextMenuPositioning() { return nullptr; }
    virtual GXControl* controlToDim() { return nullptr; }
    virtual int32_t contextMenuDimOption() { return 0; }
    virtual void didDismissContextMenu() {}

    bool gxEventAction(GXEvent& event) override;
    void controlWasDeactivated() override;
    void contextMenuDidDismiss(GXContextMenuControl& menu) override;
    virtual void _handleWindowMaxBoundsChanged(pf::Notification* notification);

    // Context menu.
    bool _showContextMenu();
    void showDetailContextMenuWithProviderInitialSelection(pf::IRef<GXProvider> provider,
                                                           int32_t selection);
    bool contextMenuIsVisible() const;
    void dismissContextMenu();
    bool _contextMenuCancelItemSelected(GXControl& item);
    // The menu while one is shown or kept.
    GXContextMenuControl* contextMenu() const { return _contextMenu.get(); }

protected:
    ~GXController() override;

private:
    std::set<std::string, std::less<>> _labels;
    pf::Weak<GXControllerStack> _stack;
    bool _depthLimited = false;
    pf::Ref<GXContextMenuControl> _contextMenu;
    bool _showsHeader = true;
    std::string _title;
    LifecycleBlock _wasPushedBlock;
    LifecycleBlock _wasPoppedBlock;
    LifecycleBlock _wasBuriedBlock;
    LifecycleBlock _wasExhumedBlock;
    int32_t _maxDepthLimit = 0;
    std::string _depthLimitLabel;
};
