/*
 * Wraps one route's dictionary and reads the URL and the method from it on each call, with nothing
 * cached.
 */
#include "UniversalQueuemark/QMKServerRoute.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKLog.h"
#include "platform/base/Format.h"

QMKServerRoute::QMKServerRoute(pf::Value dictionary) : _dictionary(std::move(dictionary)) {}

pf::Ref<QMKServerRoute> QMKServerRoute::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return pf::make<QMKServerRoute>(dictionary);
}

std::optional<std::string> QMKServerRoute::endpointURLString() const {
    pf::Value url = qmk_stringForKey(_dictionary, "url");
    // A route without a URL can still be built, so callers have to handle the empty answer.
    if (url.isNull()) return std::nullopt;
    return url.stringValue();
}

std::string QMKServerRoute::HTTPMethod() const {
    pf::Value method = qmk_stringForKey(_dictionary, "method");
    return method.isNull() ? "GET" : method.stringValue();
}

std::string QMKServerRoute::description() const {
    // The description takes the URL in its loggable form, not as endpointURLString() returns it.
    return pf::format("%@ %@ %@", pf::Object::description(), HTTPMethod(),
                      QMKLoggableURLString(endpointURLString().value_or("")));
}
