#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;
class KRXMultistateProgressIndicator;
namespace pf {
class Timer;
}

// The learning screen's page: a title, the button being asked for with its picture, a progress
// bar for the code as it comes in, a hint at the bottom, and a message shown when no signal came
// for a while (spoken when the screen reader is on). Main thread.
class SettingsRemoteLearningView : public GXControl {
public:
    SettingsRemoteLearningView();

    // A missing text is taken as empty; the getters give the plain text.
    void setTitle(const std::string& text);
    void setPrompt(const std::string& text);
    void setSubPrompt(const std::string& text);
    void setBottomPrompt(const std::string& text);
    void setProgressText(const std::string& text);
    std::string title() const;
    std::string prompt() const;
    std::string subPrompt() const;
    std::string bottomPrompt() const;

    // Hides the message and, for a message, shows it after `timeout` seconds without progress.
    void setInactivityMessage(const std::string& text, double timeout);
    bool isInactivityMessageShown() const;
    // Any progress above 0 ends the wait for the inactivity message.
    void setProgressPercentage(double value);
    double progressPercentage() const;
    void showProgress(bool show);
    void setButtonImage(pf::Ref<KRXImage> image);

    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* promptControl() const { return _prompt.get(); }
    GXTextControl* inactivityMessageControl() const { return _inactivityMessage.get(); }
    KRXMultistateProgressIndicator* progressBar() const { return _progressBar.get(); }
    GXImageControl* buttonImage() const { return _buttonImage.get(); }

    void layoutSubcontrols() override;

protected:
    ~SettingsRemoteLearningView() override;

private:
    void _showInactivityMessage();
    void _hideInactivityMessage();
    void _cancelInactivityTimer();

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _prompt;
    pf::Ref<GXTextControl> _subPrompt;
    pf::Ref<GXTextControl> _bottomPrompt;
    pf::Ref<GXTextControl> _inactivityMessage;
    pf::Ref<GXTextControl> _progressBarText;
    pf::Ref<GXImageControl> _buttonImage;
    pf::Ref<KRXMultistateProgressIndicator> _progressBar;
    pf::Ref<pf::Timer> _inactivityTimer;
};
