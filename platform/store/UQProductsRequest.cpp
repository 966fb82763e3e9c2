#include "platform/store/UQProductsRequest.h"

#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"
#include "platform/store/QVPropertyListRequest.h"

UQProductsRequest::UQProductsRequest(std::vector<std::string> productIdentifiers) : _identifiers(std::move(productIdentifiers)) {}

void UQProductsRequest::start() {
    if (_started.exchange(true)) return;
    pf::Value identifiers = pf::Value::array();
    for (const auto& identifier : _identifiers) identifiers.append(identifier);
    pf::Ref<UQProductsRequest> protectedThis(this);
    QVPostPropertyListToStore("inAppProducts",
                              pf::Value::dictionary({{"productIdentifiers", identifiers},
                                                     {"bundleIdentifier", _client ? _client->bundleIdentifier : std::string()}}),
                  [protectedThis](pf::Value answer, pf::Ref<pf::Error> error) {
                      if (protectedThis->_cancelled) return;
                      auto delegate = protectedThis->_delegate.strongRef();
                      if (!delegate) return;
                      if (error) return delegate->requestDidFailWithError(error);
                      std::vector<pf::Ref<UQProduct>> products;
                      std::vector<std::string> invalid;
                      for (const auto& identifier : protectedThis->_identifiers) {
                          const pf::Value& product = answer["products"][identifier];
                          if (product.isDictionary())
                              products.push_back(pf::make<UQProduct>(identifier, product));
                          else
                              invalid.push_back(identifier);
                      }
                      delegate->productsRequestDidReceiveResponse(products, invalid);
                      delegate->requestDidFinish();
                  });
}
