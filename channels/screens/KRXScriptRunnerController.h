#pragma once

#include "channels/screens/KRXFeedController.h"

#include <optional>
#include <string>
#include <vector>

class GXProgressBarWidget;
class GXTextControl;

// The screen of a "scriptRunner" page: runs the page's script files one after the other in a page
// context of its own, made when pushed and destroyed when popped, with a status line and a
// progress bar telling which file runs and how far the list has come. Main thread.
class KRXScriptRunnerController final : public KRXFeedController {
public:
    static pf::Ref<KRXScriptRunnerController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXScriptRunnerController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXScriptRunnerController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXScriptRunnerController(const pf::Value& dictionary);

    GXTextControl* statusText() const { return _statusText.get(); }
    GXProgressBarWidget* progressBar() const { return _progressBar.get(); }
    const pf::Ref<KRXJSContext>& context() const { return _context; }

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;

    void _setStatusWithPercentComplete(const std::string& text, float percent);
    void _evaluateScripts(std::vector<std::string> scripts);

    // The page's script files: the element's list, or the dictionary's "scripts" URLs; null with a
    // log line when an entry of the dictionary's list is malformed.
    static std::optional<std::vector<std::string>> scriptListOf(const pf::Ref<KRXFeedRootElement>& element,
                                                                const pf::Value& dictionary);

protected:
    ~KRXScriptRunnerController() override;

private:
    void setUp();

    pf::Ref<GXTextControl> _statusText;
    pf::Ref<GXProgressBarWidget> _progressBar;
    pf::Ref<KRXJSContext> _context;
    size_t _total = 0;
};

// The screen of a "scriptView" page: blank until the page's scripts give the global `controller`
// a `View`, whose control then becomes the screen's view. The scripts run in the page's own
// context. Main thread.
class KRXScriptViewController final : public KRXFeedController {
public:
    static pf::Ref<KRXScriptViewController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXScriptViewController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXScriptViewController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXScriptViewController(const pf::Value& dictionary);

    pf::Ref<KRXJSContext> context() const;

    void wasPushed() override;

    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override { return {"StaticText", "Image"}; }
    bool accessibilityOutputsRange() const override { return false; }
    std::string accessibilityScreenContent() const override;

protected:
    ~KRXScriptViewController() override;
};
