#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class GXMediaAsset;
class GXMediaCollection;

// How the control factories read a provider's datum: the asset it is, or, for the trailers of
// one movie, the first trailer standing for the whole collection.

// The datum as an asset; null when it is none.
pf::IRef<GXMediaAsset> mediaAssetOfDatum(const pf::Value& datum);
// The datum as a collection of one movie's trailers; null for any other datum.
pf::IRef<GXMediaCollection> trailerCollectionOfDatum(const pf::Value& datum);
// The asset a factory shows for the datum: the asset itself, or a trailer collection's first
// trailer; null for anything else (and for an empty trailer collection).
pf::IRef<GXMediaAsset> shownAssetOfDatum(const pf::Value& datum);
