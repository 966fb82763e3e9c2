/*
 * Declares classes by name only, enough for pointers and references to them.
 */
#pragma once

class GXFPRange;
class HNAVChapter;
