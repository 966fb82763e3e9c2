#include "channels/script/KRXJSViewImpl.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"

KRXJSViewImpl::KRXJSViewImpl() = default;

std::string KRXJSViewImpl::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    if (!own.empty()) return own;
    std::vector<const GXControl*> children;
    for (const auto& child : subviews()) children.push_back(child.get());
    return GXAXJoinLabelsInArray(children);
}
