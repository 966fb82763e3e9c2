#pragma once

class KRXPreferences;

// The trick-play rates, read once per process from the shell's preferences ("FastSpeedLevel1"
// … "SlowSpeedLevel3"); the player's class operations forward here.
class HNAVPlayerRates {
public:
    static double fastSpeedLevel1();
    static double fastSpeedLevel2();
    static double fastSpeedLevel3();
    static double slowSpeedLevel1();
    static double slowSpeedLevel2();
    static double slowSpeedLevel3();

    // Fast level 1-3 and slow level 1-3 as the preferences hold them, with their defaults.
    static HNAVPlayerRates readFromPreferences(const KRXPreferences& preferences);

    double fast[3] = {2, 16, 64};
    double slow[3] = {0.25, 0.5, 0.75};

private:
    static const HNAVPlayerRates& shared();
};
