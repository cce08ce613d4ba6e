/*
 * Every test gets a fresh engine over its own temporary folder, which serves for both scenes and
 * data. WriteScene puts a JSON scene there to be loaded, Frames advances the engine, and the sink
 * stores each log line as its kind, a space and the text, ready for HasLine and CountLines to
 * search.
 */
#pragma once
// A running engine with its transcript captured, for tests that play a few frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace rh::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        dir_ = std::filesystem::temp_directory_path() /
               ("rh-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        Engine::Settings s;
        s.sceneDirs = {dir_};
        s.dataDir = dir_;
        engine_ = std::make_unique<Engine>(s);
        engine_->SetSink([this](char kind, std::string_view text) {
            lines.push_back(std::string(1, kind) + " " + std::string(text));
        });
    }
    ~EngineTest() override {
        // The engine goes before its folder does, and the error code keeps a failed removal from
        // throwing out of the destructor.
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Engine& engine() { return *engine_; }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine_->Frame(dt);
    }
    void WriteScene(const std::string& name, const std::string& json) {
        std::ofstream(dir_ / (name + ".json")) << json;
    }
    bool HasLine(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int CountLines(const std::string& prefix) const {
        int n = 0;
        for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    std::vector<std::string> lines;

private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace rh::test
