#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXTextControl;
class GXWaitSpinnerControl;

// The state of a speaker connection as a small box: a spinner and a status text on a dark,
// rounded background that widens to fit the text. Main thread.
class KRXMelviraConnectionControl : public GXControl {
public:
    KRXMelviraConnectionControl();

    void setStatus(const std::string& status);
    std::string status() const;
    GXControl* background() const { return _background.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    GXTextControl* statusText() const { return _status.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~KRXMelviraConnectionControl() override;

private:
    pf::Ref<GXControl> _background;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<GXTextControl> _status;
};
