#pragma once

class GXRGBAColor;
