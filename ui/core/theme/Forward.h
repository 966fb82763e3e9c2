/*
 * Forward declarations for headers that need only the names.
 */
#pragma once

class GXPath;
class GXThemeInfoInterface;
class GXThemeInfo;
