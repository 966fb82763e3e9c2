#include "platform/store/UQProduct.h"

UQProduct::UQProduct(std::string productIdentifier, const pf::Value& dictionary)
    : _identifier(std::move(productIdentifier)), _title(dictionary["title"].stringValue()),
      _description(dictionary["description"].stringValue()), _price(dictionary["price"].stringValue()),
      _locale(dictionary["locale"].stringValue("en_US")) {}
