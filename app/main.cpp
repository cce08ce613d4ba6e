// railhop: the game. In a window by default; headless with --headless, where a script (or the built-in
// first run with --demo) plays it deterministically and the transcript goes to stdout.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/Game.h"
#include "app/PeerScene.h"
#include "platform/engine/Host.h"
#include "platform/engine/Store.h"

namespace {

struct Args {
    bool headless = false, demo = false, peerScene = false;
    std::string data, script, content, scene, locale;
    // Kept apart from the text, so that --locale with an empty name still overrides the desktop's
    // language.
    bool localeGiven = false;
    double seconds = -1;
    std::vector<std::pair<double, std::string>> screenshots;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: railhop [--headless] [--data DIR] [--script FILE | --demo] [--seconds S]\n"
        "               [--scene NAME] [--content DIR] [--screenshot SECONDS FILE]... [--peer-scene]\n"
        "               [--locale NAME]\n");
}

// Reads the words left to right and returns false at the first unknown option or missing value. A
// repeated option replaces its earlier value, except --screenshot, which adds another picture.
bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // Takes the following word as the option's value and moves i past it, so that the loop
        // doesn't read it again as an option.
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (s == "--headless")
            a.headless = true;
        else if (s == "--demo")
            a.demo = true;
        else if (s == "--peer-scene")
            a.peerScene = true;
        else if (s == "--data") {
            if (!next(a.data)) return false;
        } else if (s == "--script") {
            if (!next(a.script)) return false;
        } else if (s == "--content") {
            if (!next(a.content)) return false;
        } else if (s == "--scene") {
            if (!next(a.scene)) return false;
        } else if (s == "--locale") {
            if (!next(a.locale)) return false;
            a.localeGiven = true;
        } else if (s == "--seconds") {
            if (!next(v)) return false;
            // Text that isn't a number gives 0, which later counts the same as no length given.
            a.seconds = std::atof(v.c_str());
        } else if (s == "--screenshot") {
            std::string t, f;
            // The time is taken before the file name: --screenshot 2.5 a.png becomes the pair
            // (2.5, a.png).
            if (!next(t) || !next(f)) return false;
            a.screenshots.push_back({std::atof(t.c_str()), f});
        } else
            return false;
    }
    return true;
}

// The option wins over the environment variable, and the source tree's path, fixed when the
// program is built, comes last.
std::filesystem::path ContentDir(const Args& a) {
    if (!a.content.empty()) return a.content;
    if (const char* env = std::getenv("RAILHOP_CONTENT")) return env;
    return std::filesystem::path(RAILHOP_SOURCE_DIR) / "content";
}

// The desktop's language as the C library reads it: LC_ALL, then LC_MESSAGES, then the first of
// LANGUAGE, then LANG.
std::string SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to empty text counts as unset, so the search goes on to the next name.
        if (value == nullptr || *value == '\0') continue;
        const std::string text = value;
        // A list is cut at its first colon: de:fr gives de. Without a colon, find returns npos and
        // substr keeps the whole text.
        return text.substr(0, text.find(':'));
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    rh::Host::Options opt;
    opt.headless = args.headless;
    opt.contentDir = ContentDir(args);
    opt.dataDir = args.data.empty() ? rh::Store::DefaultDataDir() : std::filesystem::path(args.data);
    std::error_code ec;
    std::filesystem::create_directories(opt.dataDir, ec);
    // Headless runs stay in English unless told, so that a transcript never depends on the machine.
    opt.locale = args.localeGiven ? args.locale : args.headless ? std::string() : SystemLocale();

    // Leaves before the host below is made, since RunWindow creates its own from the same options.
    if (!args.headless) {
        rh::GameOptions game{args.script, args.scene, args.seconds, args.screenshots, args.peerScene};
        return rh::RunWindow(opt, game);
    }

    rh::Host host(opt);
    std::string transcript;
    // Lines are gathered and written out in one go once they pass 65536 bytes; whatever remains is
    // written after the game stops.
    host.out = [&](const std::string& line) {
        transcript += line;
        transcript += '\n';
        if (transcript.size() > (1u << 16)) {
            std::fwrite(transcript.data(), 1, transcript.size(), stdout);
            transcript.clear();
        }
    };
    // The benchmark scene runs on the engine and physics alone, as the peer's does.
    if (args.peerScene) return rh::RunPeerSceneHeadless(host);
    rh::Game game(host);
    game.Start(args.scene);

    rh::Driver driver(host);
    game.AddDriverCommands(driver);
    bool ok = true;
    if (!args.script.empty() || args.demo) {
        std::ifstream file;
        std::istringstream builtin;
        std::istream* in = nullptr;
        std::string name = args.script;
        // --demo wins when both are given: its path replaces the one from --script.
        if (args.demo) {
            name = (opt.contentDir / "scripts" / "demo.script").string();
        }
        file.open(name);
        if (!file) {
            std::fprintf(stderr, "railhop: cannot read %s\n", name.c_str());
            return 2;
        }
        in = &file;
        ok = driver.Run(*in, name);
    } else {
        // Without a script the game simply runs on, 60 ticks to the second: 2.5 seconds make 150
        // ticks, the default 30 make 1800. A quit ends the loop early.
        const double seconds = args.seconds > 0 ? args.seconds : 30.0;
        for (long long i = 0; i < static_cast<long long>(seconds * 60) && !host.engine().quitRequested(); ++i)
            host.Tick();
    }
    // Comes before the last write, so that any lines printed while the game quits still reach the
    // transcript.
    game.Stop();
    std::fwrite(transcript.data(), 1, transcript.size(), stdout);
    std::fflush(stdout);
    // A failed script is reported ahead of a stall; either one exits with 1, while bad arguments
    // or an unreadable script exit with 2.
    if (!ok) {
        std::fprintf(stderr, "railhop: %s\n", driver.error().c_str());
        return 1;
    }
    if (host.stalled()) {
        std::fprintf(stderr, "railhop: a worker's answer never arrived; the run stopped\n");
        return 1;
    }
    return 0;
}
