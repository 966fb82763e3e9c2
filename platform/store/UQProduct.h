#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// The error domain of in-app purchases and its codes.
inline constexpr const char* UQErrorDomain = "UQErrorDomain";
enum : int64_t {
    UQErrorUnknown = 0,
    UQErrorClientInvalid = 1,
    UQErrorPaymentCancelled = 2,
    UQErrorPaymentInvalid = 3,
    UQErrorPaymentNotAllowed = 4,
    UQErrorStoreProductNotAvailable = 5,
};

// A product the store sells inside an application.
class UQProduct final : public pf::Object {
public:
    // From the store's product dictionary {"title", "description", "price", "locale"}.
    UQProduct(std::string productIdentifier, const pf::Value& dictionary);

    const std::string& productIdentifier() const { return _identifier; }
    const std::string& localizedTitle() const { return _title; }
    const std::string& localizedDescription() const { return _description; }
    // The price as the store writes it ("0.99"), and its locale ("en_US").
    const std::string& price() const { return _price; }
    const std::string& priceLocale() const { return _locale; }

private:
    ~UQProduct() override = default;
    std::string _identifier, _title, _description, _price, _locale;
};
