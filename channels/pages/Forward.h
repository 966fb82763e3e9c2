/*
 * Names the feed classes so that headers can point to them without including their definitions.
 */
#pragma once

class KRXBaseFeedDocumentFactory;
class KRXFeedDocument;
class KRXFeedDocumentFactory;
class KRXFeedElement;
class KRXFeedElementFactory;
class KRXFeedMapTable;
class KRXFeedRootElement;
class KRXFeedScrollerElement;
class KRXFeedStylesElement;
