#pragma once

#include "ui/core/controls/GXControl.h"

#include <deque>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class GXController;
class GXViewHosting;

// Posted, with the stack as object, instead of popping its last controller.
inline constexpr const char* kGXControllerStackBankruptNotification =
    "kGXControllerStackBankruptNotification";

// The navigation of the shell: a stack of screens whose top one is shown. Every change is a
// transaction in a first-in-first-out queue, so a controller that changes the stack from one of
// its lifecycle calls (pushing a follow-up screen, popping itself) has its change carried out
// after the one under way. Before a controller is put on top, a sign-in screen stands in for one
// that needs an account and a network alert for one that needs the network while there is none.
// Main thread only.
class GXControllerStack : public GXControl {
public:
    GXControllerStack();

    // Null arguments are ignored.
    void pushController(pf::Ref<GXController> controller);
    void popController();
    void popToController(pf::Ref<GXController> controller);
    // The first controller from the top whose class is exactly `type`.
    void popToControllerOfClass(std::type_index type);
    template <typename T> void popToControllerOfClass() { popToControllerOfClass(typeid(T)); }
    void popToControllerWithLabel(const std::string& label);
    void removeController(pf::Ref<GXController> controller);
    void swapController(pf::Ref<GXController> controller);
    // Puts `replacement` where `controller` stands: a swap when it is on top, else an exchange in
    // place below the top (the old one told wasPopped, the new one wasPushed and wasBuried);
    // nothing when `controller` is not on the stack or cannot be removed.
    void replaceController(pf::Ref<GXController> controller, pf::Ref<GXController> replacement);
    void replaceAllControllersWithController(pf::Ref<GXController> controller);
    void replaceControllersAboveLabelWithController(const std::string& label,
                                                    pf::Ref<GXController> controller);

    GXController* peekController() const;
    GXController* rootController() const;
    size_t count() const { return _stack.size(); }
    // Bottom first.
    std::vector<pf::Ref<GXController>> controllers() const { return _stack; }
    std::vector<pf::Ref<GXController>> controllersLabeled(const std::string& label) const;
    std::vector<pf::Ref<GXController>> controllersOfClass(std::type_index type) const;

    // When set, the shown controller is handed to the host instead of becoming the child.
    const pf::IRef<GXViewHosting>& controlHost() const { return _controlHost; }
    void setControlHost(pf::IRef<GXViewHosting> host) { _controlHost = std::move(host); }

    // The identifiers of the pushed controllers joined by ".", when the controller is the last.
    std::optional<std::string> stackPathForController(const GXController& controller) const;
    void updateStackPathForControllerPreviousIdentifier(
        GXController& controller, const std::optional<std::string>& previousIdentifier);

    // The shown screen's.
    std::string accessibilityLabel() const override;

    // A Menu press that the shown controller does not take pops one screen.
    bool gxEventAction(GXEvent& event) override;

    // Tests: every controller taken off, top first (each told wasPopped), and nothing shown, so
    // that the application's stack starts empty for the next test of the process.
    void _removeAllControllersForTesting();
    void layoutSubcontrols() override;

protected:
    ~GXControllerStack() override;

private:
    enum class TransactionType {
        Push, Pop, Swap, PopTo, PopToClass, PopToLabel, Remove, ReplaceAll, ReplaceAboveLabel, Replace
    };
    struct Transaction {
        TransactionType type;
        pf::Ref<GXController> controller;
        std::optional<std::type_index> cls;
        std::string label;
        pf::Ref<GXController> replacement = nullptr;
    };
    enum Direction { kPush = 0, kPop = 1, kReplace = 2 };

    void _addTransaction(Transaction transaction);
    void _processTransactions();
    void carryOut(const Transaction& transaction);

    void doPush(const pf::Ref<GXController>& controller);
    void doPop();
    void doSwap(const pf::Ref<GXController>& controller);
    void doPopTo(GXController* target);
    void doPopToFirst(const std::function<bool(GXController&)>& matches);
    void doRemove(const pf::Ref<GXController>& controller);
    void doReplace(const pf::Ref<GXController>& controller, const pf::Ref<GXController>& replacement);
    void doReplaceAll(const pf::Ref<GXController>& controller);
    void doReplaceAboveLabel(const std::string& label, const pf::Ref<GXController>& controller);

    void takeOff(GXController& controller);
    void putOnTop(const pf::Ref<GXController>& controller);
    void limitDepthFor(GXController& controller);
    void _setContentDirectionOldTransition(GXController* controller, int direction,
                                           const std::string& oldTransition);
    pf::Ref<GXController> _checkSubstitutions(pf::Ref<GXController> controller);
    void checkState() const;

    std::vector<pf::Ref<GXController>> _stack;
    std::deque<Transaction> _transactions;
    std::vector<std::string> _currentStackPath;
    pf::IRef<GXViewHosting> _controlHost;
    bool _processingTransactions = false;
};
