#pragma once

class GXFontCache;
class GXTypesetter;
class GXTypesetLine;
class GXMovieRatingStringTransformer;
