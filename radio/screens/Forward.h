#pragma once

class KRXRadioNPAdView;
