/*
 * Makes genres from dictionaries, singly or as a list, and bases both equality and hash on the
 * identifier alone, so the name plays no part in either.
 */
#include "UniversalQueuemark/QMKGenre.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"

#include <functional>

pf::Ref<QMKGenre> QMKGenre::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return pf::make<QMKGenre>(dictionary);
}

std::vector<pf::Ref<QMKGenre>> QMKGenre::genresWithDictionaries(const pf::Value& array) {
    return qmk_modelsWithDictionaries<QMKGenre>(array, initWithDictionary);
}

QMKGenre::QMKGenre(const pf::Value& dictionary)
    : _uniqueID(qmk_optionalStringForKey(dictionary, "id")), _name(qmk_optionalStringForKey(dictionary, "name")) {}

QMKGenre::~QMKGenre() = default;

bool QMKGenre::isEqual(const pf::Object& other) const {
    auto genre = dynamic_cast<const QMKGenre*>(&other);
    // Testing _uniqueID first keeps two genres without an identifier from being equal through
    // their empty optionals.
    return genre && _uniqueID && genre->_uniqueID == _uniqueID;
}

// Genres without an identifier share the hash 0, which is allowed, since unequal objects may
// collide.
size_t QMKGenre::hash() const { return _uniqueID ? std::hash<std::string>()(*_uniqueID) : 0; }
