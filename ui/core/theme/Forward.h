#pragma once

class GXPath;
class GXThemeInfoInterface;
