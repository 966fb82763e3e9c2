/*
 * Puts a list on a backdrop plate and forwards providers, selection and height questions to that
 * list, which holds the state. The box itself just sizes the two children.
 */
#include "ui/controls/GXBoxListControl.h"

#include "ui/controls/GXBackdropGradientControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXListControl.h"

#include <cmath>

GXBoxListControl::GXBoxListControl() {
    _gradient = GXBackdropGradientControl::control();
    _list = GXListControl::listControl();
    _list->scrollControl()->setEdgeFadePercentage(0);
    // The gradient goes in first so that it lies behind the list.
    addSubview(_gradient);
    addSubview(_list);
    setAcceptsFocus(true);
}

GXBoxListControl::~GXBoxListControl() = default;

void GXBoxListControl::setProvider(pf::IRef<GXProvider> provider) {
    _list->setProvider(std::move(provider));
    setNeedsLayout();
}

void GXBoxListControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _list->setProviders(std::move(providers));
    setNeedsLayout();
}

const std::vector<pf::IRef<GXProvider>>& GXBoxListControl::providers() const { return _list->providers(); }

// The index is passed on unchecked; its range is the list's concern.
void GXBoxListControl::setSelectedIndex(int64_t index) { _list->setSelection(index); }

float GXBoxListControl::listHeightToMaximum(float maximum) const { return _list->listHeightToMaximum(maximum); }

void GXBoxListControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    _gradient->setFrame({0, 0, W, H});
    // The list keeps about 5% free on each side: at a width of 405 it starts at 21 and is 365
    // wide, leaving 19 on the right.
    _list->setFrame({std::ceil(0.05 * W), 0, std::ceil(0.9 * W), H});
}
