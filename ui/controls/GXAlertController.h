#pragma once

#include "ui/core/controllers/GXViewController.h"

namespace pf {
class Error;
}

// A full-screen alert: a screen whose view is an alert control.
class GXAlertController final : public GXViewController {
public:
    static pf::Ref<GXAlertController> alertForError(const pf::Error& error);

private:
    ~GXAlertController() override = default;
};
