/*
 * Declares the favourites classes by name, so that headers can mention them without including
 * their definitions.
 */
#pragma once

class KRXFavorite;
class KRXInternetRadioFavorite;
class KRXStoreFavorite;
class KRXWishListFavorite;
class KRXFavoritesManager;
class KRXFavoritesCatalogInterface;
class KRXAddToFavoritesButtonControl;
class KRXAddToFavoritesMenuItem;
class KRXFavoriteUnavailableController;
class KRXWishListSelectionHandler;
