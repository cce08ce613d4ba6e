#pragma once
// The run-time state that every scene shares: the level being played, the switches as the game applies
// them, and the outcome flags of the running level. Created on first use, never saved.
#include <cstdint>

class GameManager {
public:
    static GameManager& Instance();

    std::int32_t CurrentLevel = 0;
    std::int32_t CurrentJeep = 0;
    bool DemoLevel = false;
    bool isVibrate = true;
    bool isSound = true;
    bool isMusic = true;
    bool gameover = false;
    bool timeover = false;
    bool win = false;
    bool InMud = false;
    bool levelFinalStop = true;

private:
    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;
};
