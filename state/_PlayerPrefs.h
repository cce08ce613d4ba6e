/*
 * Gives typed static access to a fixed set of stored values, so that callers don't spell out key
 * strings. The class holds no data: a set followed by a get goes through the shared store, and
 * every caller sees the same values.
 */
#pragma once
// Named accessors for part of the stored keys: each pair wraps exactly one key of the store.

class _PlayerPrefs {
public:
    // An instance carries no state, so creating one neither loads nor resets anything; the static
    // calls work without it.
    _PlayerPrefs() = default;

    static void SetLevelNumber(int x);
    static int GetLevelNumber();
    static void SetCurrentLevelNumber(int x);
    static int GetCurrentLevelNumber();
    static void SetCoins(int x);
    static int GetCoins();
    static void SetMode(int x);
    static int GetMode();
    static void SetPolicy(int x);
    static int GetPolicy();
    static void SetRateUs(int x);
    static int GetRateUs();
    static void SetWeapon(int x);
    static int GetWeapon();
    static void SetVibration(int x);
    static int GetVibration();
    static void SetSound(int x);
    static int GetSound();
    static void SetMusic(int x);
    static int GetMusic();
    static void SetAreaNumber(int x);
    static int GetAreaNumber();
    static void SetCurrentAreaNumber(int x);
    static int GetCurrentAreaNumber();
    static void SetTutorial(int x);
    static int GetTutorial();
    // Takes a float where the other setters take an int. Passing a fraction to one of those would
    // silently drop the part after the point.
    static void SetMusicVolume(float x);
    static float GetMusicVolume();
    // Numbered slots are separate methods, so a loop over cars, missiles or mortals has to choose
    // the method itself; a further slot needs a new pair and a new key.
    static void SetCar1(int x);
    static int GetCar1();
    static void SetCar2(int x);
    static int GetCar2();
    static void SetCar3(int x);
    static int GetCar3();
    static void SetCar4(int x);
    static int GetCar4();
    static void SetMissile1(int x);
    static int GetMissile1();
    static void SetMissile2(int x);
    static int GetMissile2();
    static void SetMissile3(int x);
    static int GetMissile3();
    static void SetMissile4(int x);
    static int GetMissile4();
    static void SetMortal1(int x);
    static int GetMortal1();
    static void SetMortal2(int x);
    static int GetMortal2();
    static void SetMortal3(int x);
    static int GetMortal3();
    static void SetMortal4(int x);
    static int GetMortal4();
    static void SetAds(int x);
    static int GetAds();
    static void SetUnlockCars(int x);
    static int GetUnlockCars();
    static void SetUnlockLevels(int x);
    static int GetUnlockLevels();
    static void SetUnlockAll(int x);
    static int GetUnlockAll();
};
