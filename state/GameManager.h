#pragma once
// The run-time state that every scene shares: the level being played, the switches as the game applies
// them, and the outcome flags of the running level. Created on first use, never saved.
#include <cstdint>

// The fields with the values a fresh start has; kept apart so that Reset can restore them all at once.
struct GameState {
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
};

class GameManager : public GameState {
public:
    static GameManager& Instance();
    // Every field back to a fresh start's value: the state outlives scenes, so each test fixture (and
    // anything else that stands for a new run of the application) starts from here.
    void Reset() { static_cast<GameState&>(*this) = GameState{}; }

private:
    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;
};
