/*
 * Forward-declares markupkit's types so that headers can name them without including their
 * definitions.
 */
#pragma once

class LKAppDocument;
class LKCollectionElement;
class LKDOMSchema;
class LKImageElement;
class LKMediaElement;
class LKSectionElement;
class LKTextElement;
class LKViewElement;
class LKViewElementFactory;
struct LKPropertySpec;
struct LKViewElementClass;
