#pragma once

#include <string>

// A page that can move its focus to one of its items by the item's id: a screen shown over it
// (a full-screen browser of the same items) hands back the item it showed last when it closes.
class KRXSelectionCoupling {
public:
    virtual void setSelectionForCouplingID(const std::string& identifier) = 0;

protected:
    ~KRXSelectionCoupling() = default;
};
