/*
 * Declares podcast classes for headers that need only their names.
 */
#pragma once

class KRXPodcastFavorite;
class KRXPodcastManager;
class KRXPodcastMetadataBookmarkKey;
