/*
 * Forwards each accessor straight to rh::PlayerPrefs under a fixed key. Nothing is cached, checked
 * or clamped here, so a getter reads whatever the store holds at that moment and a setter passes
 * on any value, negative ones included. The key strings are the stored format: changing one cuts
 * the accessor off from values already saved under the old key. No getter hands over a default, so
 * PlayerPrefs decides what a key that was never written reads as.
 */
#include "state/_PlayerPrefs.h"

#include "platform/engine/PlayerPrefs.h"

using rh::PlayerPrefs;

void _PlayerPrefs::SetLevelNumber(int x) { PlayerPrefs::SetInt("Level", x); }
int _PlayerPrefs::GetLevelNumber() { return PlayerPrefs::GetInt("Level"); }
// The key is "levelConditions", with a small first letter, and is separate from "Level" above;
// setting one leaves the other as it was.
void _PlayerPrefs::SetCurrentLevelNumber(int x) { PlayerPrefs::SetInt("levelConditions", x); }
int _PlayerPrefs::GetCurrentLevelNumber() { return PlayerPrefs::GetInt("levelConditions"); }
void _PlayerPrefs::SetCoins(int x) { PlayerPrefs::SetInt("Coins", x); }
int _PlayerPrefs::GetCoins() { return PlayerPrefs::GetInt("Coins"); }
void _PlayerPrefs::SetMode(int x) { PlayerPrefs::SetInt("Mode", x); }
int _PlayerPrefs::GetMode() { return PlayerPrefs::GetInt("Mode"); }
void _PlayerPrefs::SetPolicy(int x) { PlayerPrefs::SetInt("Policy", x); }
int _PlayerPrefs::GetPolicy() { return PlayerPrefs::GetInt("Policy"); }
// Stored under "Rate", not under the accessor's name.
void _PlayerPrefs::SetRateUs(int x) { PlayerPrefs::SetInt("Rate", x); }
int _PlayerPrefs::GetRateUs() { return PlayerPrefs::GetInt("Rate"); }
void _PlayerPrefs::SetWeapon(int x) { PlayerPrefs::SetInt("Weapon", x); }
int _PlayerPrefs::GetWeapon() { return PlayerPrefs::GetInt("Weapon"); }
// This pair and the Sound and Music pairs touch the store only. The switches isVibrate, isSound
// and isMusic in GameManager don't follow by themselves, so code that changes a setting has to
// update both places.
void _PlayerPrefs::SetVibration(int x) { PlayerPrefs::SetInt("Vibration", x); }
int _PlayerPrefs::GetVibration() { return PlayerPrefs::GetInt("Vibration"); }
void _PlayerPrefs::SetSound(int x) { PlayerPrefs::SetInt("Sound", x); }
int _PlayerPrefs::GetSound() { return PlayerPrefs::GetInt("Sound"); }
void _PlayerPrefs::SetMusic(int x) { PlayerPrefs::SetInt("Music", x); }
int _PlayerPrefs::GetMusic() { return PlayerPrefs::GetInt("Music"); }
void _PlayerPrefs::SetAreaNumber(int x) { PlayerPrefs::SetInt("Area", x); }
int _PlayerPrefs::GetAreaNumber() { return PlayerPrefs::GetInt("Area"); }
// Follows the pattern of the level pair: "Area" and "AreaConditions" are two independent values.
void _PlayerPrefs::SetCurrentAreaNumber(int x) { PlayerPrefs::SetInt("AreaConditions", x); }
int _PlayerPrefs::GetCurrentAreaNumber() { return PlayerPrefs::GetInt("AreaConditions"); }
// A key of its own, different from the "DemoPlayed" that the level rules mention for the tutorial
// level.
void _PlayerPrefs::SetTutorial(int x) { PlayerPrefs::SetInt("Tutorial", x); }
int _PlayerPrefs::GetTutorial() { return PlayerPrefs::GetInt("Tutorial"); }
// The one value here stored as a float. Its setter and getter have to stay on the float calls
// together, and it is independent of the integer under "Music".
void _PlayerPrefs::SetMusicVolume(float x) { PlayerPrefs::SetFloat("Volume", x); }
float _PlayerPrefs::GetMusicVolume() { return PlayerPrefs::GetFloat("Volume"); }
void _PlayerPrefs::SetCar1(int x) { PlayerPrefs::SetInt("Car1", x); }
int _PlayerPrefs::GetCar1() { return PlayerPrefs::GetInt("Car1"); }
void _PlayerPrefs::SetCar2(int x) { PlayerPrefs::SetInt("Car2", x); }
int _PlayerPrefs::GetCar2() { return PlayerPrefs::GetInt("Car2"); }
void _PlayerPrefs::SetCar3(int x) { PlayerPrefs::SetInt("Car3", x); }
int _PlayerPrefs::GetCar3() { return PlayerPrefs::GetInt("Car3"); }
void _PlayerPrefs::SetCar4(int x) { PlayerPrefs::SetInt("Car4", x); }
int _PlayerPrefs::GetCar4() { return PlayerPrefs::GetInt("Car4"); }
// The keys for these four and the four Mortal pairs have a "C" before the digit ("MissileC1",
// "MortalC1"), unlike "Car1" above, so they can't be built from the accessor names.
void _PlayerPrefs::SetMissile1(int x) { PlayerPrefs::SetInt("MissileC1", x); }
int _PlayerPrefs::GetMissile1() { return PlayerPrefs::GetInt("MissileC1"); }
void _PlayerPrefs::SetMissile2(int x) { PlayerPrefs::SetInt("MissileC2", x); }
int _PlayerPrefs::GetMissile2() { return PlayerPrefs::GetInt("MissileC2"); }
void _PlayerPrefs::SetMissile3(int x) { PlayerPrefs::SetInt("MissileC3", x); }
int _PlayerPrefs::GetMissile3() { return PlayerPrefs::GetInt("MissileC3"); }
void _PlayerPrefs::SetMissile4(int x) { PlayerPrefs::SetInt("MissileC4", x); }
int _PlayerPrefs::GetMissile4() { return PlayerPrefs::GetInt("MissileC4"); }
void _PlayerPrefs::SetMortal1(int x) { PlayerPrefs::SetInt("MortalC1", x); }
int _PlayerPrefs::GetMortal1() { return PlayerPrefs::GetInt("MortalC1"); }
void _PlayerPrefs::SetMortal2(int x) { PlayerPrefs::SetInt("MortalC2", x); }
int _PlayerPrefs::GetMortal2() { return PlayerPrefs::GetInt("MortalC2"); }
void _PlayerPrefs::SetMortal3(int x) { PlayerPrefs::SetInt("MortalC3", x); }
int _PlayerPrefs::GetMortal3() { return PlayerPrefs::GetInt("MortalC3"); }
void _PlayerPrefs::SetMortal4(int x) { PlayerPrefs::SetInt("MortalC4", x); }
int _PlayerPrefs::GetMortal4() { return PlayerPrefs::GetInt("MortalC4"); }
// The key reads the other way round from the accessor: what is passed to SetAds is saved as
// "AdsRemoved", so a nonzero value would stand for ads being removed, not for ads being on.
void _PlayerPrefs::SetAds(int x) { PlayerPrefs::SetInt("AdsRemoved", x); }
int _PlayerPrefs::GetAds() { return PlayerPrefs::GetInt("AdsRemoved"); }
void _PlayerPrefs::SetUnlockCars(int x) { PlayerPrefs::SetInt("UnlockCars", x); }
int _PlayerPrefs::GetUnlockCars() { return PlayerPrefs::GetInt("UnlockCars"); }
void _PlayerPrefs::SetUnlockLevels(int x) { PlayerPrefs::SetInt("UnlockLevels", x); }
int _PlayerPrefs::GetUnlockLevels() { return PlayerPrefs::GetInt("UnlockLevels"); }
// Writes its own key only. "UnlockCars" and "UnlockLevels" keep their values, so a reader that
// wants to honour all three has to ask for each.
void _PlayerPrefs::SetUnlockAll(int x) { PlayerPrefs::SetInt("UnlockAll", x); }
int _PlayerPrefs::GetUnlockAll() { return PlayerPrefs::GetInt("UnlockAll"); }
