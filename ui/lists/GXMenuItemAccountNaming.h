#pragma once

#include <string>

// The name a row of an account shows; accounts and their stand-ins adopt it, so that the menu
// rows take accounts without the frameworks knowing the accounts feature.
class GXMenuItemAccountNaming {
public:
    virtual std::string accountName() const = 0;

protected:
    ~GXMenuItemAccountNaming() = default;
};
