/*
 * Lets headers name these types without including their full definitions.
 */
#pragma once

class KRXFeedAdditionalMediaBadgeElement;
class KRXFeedOverlayElement;
class KRXFeedSuperShowcasePosterAdornmentElement;
class KRXUpdatable;
