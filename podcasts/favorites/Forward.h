#pragma once

class KRXFavorite;
class KRXInternetRadioFavorite;
class KRXStoreFavorite;
class KRXWishListFavorite;
class KRXFavoritesManager;
class KRXFavoritesCatalogInterface;
