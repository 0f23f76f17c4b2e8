// The application itself (build/zorvex on its own bundle build/Resources)
// under SDL's offscreen driver, driven by scripted input and checked from
// its screenshots and files: the title menu draws, a click on the play
// button starts a round, the score counts up, a rock ends the round, the
// menu comes back, the best score is saved and the next run reads it back. Every run is bounded by
// --frames and a time limit.
//
// The window is 480 x 640 over the scripts' 300 x 400 world, so a world
// point (x, y) is window pixel (150 + x, 200 - y) * 1.6 counted from the
// top left. The engine's step is at most 1/60 s a frame and frames are
// paced to 60 a second, so a frame is 1/60 s of game time.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/Image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

struct Rgb {
    int r, g, b;
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("zorvex-app-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "config");
        fs::create_directories(home / "data");
    }
    void TearDown() override { fs::remove_all(home); }

    // Runs the application with `args` and the private XDG folders, killed
    // after `limit` seconds; its exit status, or -1 when it did not exit.
    // With `x11` it runs through xvfb-run on a virtual X server instead of
    // SDL's offscreen driver. With `terminateWhenStarted` it is sent SIGTERM
    // once its start-up has written the preferences (its window, and with
    // it SDL's signal handling, exist by then).
    int run(std::vector<std::string> args, int limit = 60, bool x11 = false,
            bool terminateWhenStarted = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const bool replaced = var.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                                  var.rfind("XDG_DATA_HOME=", 0) == 0 ||
                                  (x11 && var.rfind("SDL_VIDEODRIVER=", 0) == 0);
            if (!replaced) env.push_back(var);
        }
        env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        env.push_back("XDG_DATA_HOME=" + (home / "data").string());
        args.insert(args.begin(), application);
        std::string program = application;
        if (x11) {
            env.push_back("LSAN_OPTIONS=suppressions=" ZV_REFERENCE_DIR "/../x11-leaks.supp");
            program = "xvfb-run";
            // xvfb-run -a takes the first free display from its start number;
            // two runs that start at once from the same number can pick the
            // same one, so each test process starts from its own.
            const std::string first = std::to_string(100 + getpid() % 800);
            args.insert(args.begin(), {program, "-a", "-n", first, "-s", "-screen 0 1280x1024x24"});
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // Its standard error goes to a file the test reads (errors()).
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (home / "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned =
            posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(limit);
        bool terminated = false;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (terminateWhenStarted && !terminated &&
                fs::exists(home / "config" / "zorvex" / "defaults.plist")) {
                kill(pid, SIGTERM);
                terminated = true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the application ran longer than " << limit << " s";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // What the last run wrote to standard error.
    std::string errors() const {
        std::ifstream in(home / "stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Writes the scripted input and returns its path.
    std::string input(const std::string& text) {
        const fs::path path = home / "input.txt";
        std::ofstream(path) << text;
        return path.string();
    }
    std::string shot(const std::string& name) const { return (home / (name + ".png")).string(); }

    static bool load(const std::string& file, engine::Image& picture) {
        std::ifstream in(file, std::ios::binary);
        const engine::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        return picture.loadPNG(bytes) && picture.getSize() == Vector2<int>(kWidth, kHeight);
    }
    // The colour at window pixel (x, y) from the top left.
    static Rgb at(const engine::Image& picture, int x, int y) {
        const uint8_t* p =
            picture.getData() + (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3;
        return {p[0], p[1], p[2]};
    }
    static testing::AssertionResult near(const Rgb& got, const Rgb& want, int tolerance = 6) {
        auto close = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
        if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << got.r << "," << got.g << "," << got.b << " instead of " << want.r << "," << want.g
               << "," << want.b;
    }
    // How many pixels differ between two pictures inside the window
    // rectangle (x0, y0)-(x1, y1).
    static int differing(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1,
                         int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb p = at(a, x, y), q = at(b, x, y);
                count += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        return count;
    }

    // Lines of standard error, without their ends.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> lines;
        std::istringstream in(errors());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path home;
    // The program run: the real one unless a test runs the one that reads
    // scripts unverified.
    std::string application = ZV_APPLICATION;
};

// The scripts' colours as drawn: the background, and the play button's
// face (the button picture's grey 200 tinted by the button's colour).
const Rgb kBackground{13, 15, 38};
const Rgb kPlayFace{60, 160, 80};
// The play button's centre, and a point on its face beside its label.
constexpr int kPlayX = 240, kPlayY = 304;
// Around the menu's best-score label.
constexpr int kBestX0 = 100, kBestY0 = 160, kBestX1 = 380, kBestY1 = 210;

TEST_F(ApplicationTest, MenuThenARoundUntilARockEndsItAndTheBestScoreIsKept) {
    const std::string script = input("3 screenshot " + shot("menu") +
                                     "\n"
                                     "5 click 240 304\n"
                                     "40 screenshot " +
                                     shot("early") +
                                     "\n"
                                     "100 screenshot " +
                                     shot("later") + "\n");
    ASSERT_EQ(run({"--frames", "330", "--input", script, "--screenshot", shot("end")}), 0);

    engine::Image menu, early, later, end;
    ASSERT_TRUE(load(shot("menu"), menu));
    EXPECT_TRUE(near(at(menu, 5, 5), kBackground));
    EXPECT_TRUE(near(at(menu, kPlayX + 110, kPlayY), kPlayFace)) << "the play button";

    // The play screen: walls at both edges, the play button gone, and the
    // score at the top has changed between the two pictures.
    ASSERT_TRUE(load(shot("early"), early));
    ASSERT_TRUE(load(shot("later"), later));
    for (const engine::Image* picture : {&early, &later}) {
        EXPECT_FALSE(near(at(*picture, 5, 320), kBackground, 20)) << "the left wall";
        EXPECT_FALSE(near(at(*picture, 474, 320), kBackground, 20)) << "the right wall";
        // (Rocks may pass anywhere between the walls, but are never green.)
        EXPECT_FALSE(near(at(*picture, kPlayX + 110, kPlayY), kPlayFace, 20)) << "no menu";
    }
    EXPECT_GT(differing(early, later, 150, 20, 330, 70), 20) << "the score counts up";

    // The round is over and the menu is back, its best score no longer 0.
    ASSERT_TRUE(load(shot("end"), end));
    EXPECT_TRUE(near(at(end, kPlayX + 110, kPlayY), kPlayFace)) << "the menu is back";
    EXPECT_GT(differing(menu, end, kBestX0, kBestY0, kBestX1, kBestY1), 20) << "a new best score";
    const fs::path save = home / "data" / "zorvex" / "userdata.plist";
    ASSERT_TRUE(fs::exists(save)) << "the round's end saved the best score";
    EXPECT_GT(fs::file_size(save), 0u);

    // The next run reads it back: its menu shows what the first run's end did.
    ASSERT_EQ(run({"--frames", "3", "--screenshot", shot("again")}), 0);
    engine::Image again;
    ASSERT_TRUE(load(shot("again"), again));
    EXPECT_EQ(differing(end, again, kBestX0, kBestY0, kBestX1, kBestY1), 0);
}

TEST_F(ApplicationTest, EscapeOnTheMenuQuitsAndTheLaunchIsCounted) {
    const std::string script = input("3 key Escape\n");
    // Without the quit the run would outlast the time limit.
    ASSERT_EQ(run({"--seconds", "60", "--input", script}, 30), 0);
    ASSERT_EQ(run({"--seconds", "60", "--input", script}, 30), 0);
    std::ifstream in(home / "config" / "zorvex" / "defaults.plist");
    const std::string defaults((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    EXPECT_NE(defaults.find("<key>__launch_count</key>\n\t<integer>2</integer>"), std::string::npos)
        << defaults;
}

// The time limit ends the run when frames have stopped (the window
// minimised or inactive): without the screenshot it was to take, saying
// so, and with an exit status that says it.
TEST_F(ApplicationTest, TimeLimitEndsTheRunWhenFramesHaveStopped) {
    for (const char* stop : {"3 minimize\n", "3 focus-lost\n"}) {
        SCOPED_TRACE(stop);
        const std::string script = input(stop);
        EXPECT_EQ(run({"--seconds", "2", "--screenshot", shot("end"), "--input", script}, 15), 1);
        EXPECT_NE(
            errors().find("no frame drawn at the end of the run: " + shot("end") + " not written"),
            std::string::npos)
            << errors();
        EXPECT_FALSE(fs::exists(shot("end")));
    }
}

// Frames count on while none are drawn: a frame limit ends the run whether
// the window comes back (its last frame then saved) or not (the screenshot
// then missing, saying so, as with the time limit).
TEST_F(ApplicationTest, FrameLimitEndsTheRunWhenFramesHaveStopped) {
    const struct {
        const char* script;
        int status;
        bool saved;
    } cases[] = {
        {"3 minimize\n40 restore\n", 0, true},
        {"3 focus-lost\n40 focus-gained\n", 0, true},
        {"3 minimize\n", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = input(c.script);
        EXPECT_EQ(run({"--frames", "60", "--screenshot", shot("end"), "--input", script}, 30),
                  c.status)
            << errors();
        EXPECT_EQ(fs::exists(shot("end")), c.saved);
        fs::remove(shot("end"));
    }
}

// The bundle as the program checks it: without a manifest it starts with
// no scheme at all; an edited script is refused by name.
TEST_F(ApplicationTest, AMissingManifestOrAnEditedScriptIsToldOnStderr) {
    const fs::path empty = home / "empty";
    fs::create_directories(empty);
    EXPECT_EQ(run({"--resources", empty.string(), "--frames", "3"}, 20), 3) << "no game runs";
    EXPECT_NE(errors().find("no manifest.json in " + empty.string()), std::string::npos)
        << errors();
    EXPECT_NE(errors().find("manifest check failed"), std::string::npos) << errors();

    const fs::path bundle = home / "bundle";
    fs::copy(fs::path(ZV_APPLICATION).parent_path() / "Resources", bundle,
             fs::copy_options::recursive);
    std::ofstream(bundle / "lua" / "engine.luc", std::ios::app) << "-- edited\n";
    EXPECT_EQ(run({"--resources", bundle.string(), "--frames", "3"}, 20), 3) << "no game runs";
    EXPECT_EQ(errors().find("manifest check failed"), std::string::npos) << errors();
    EXPECT_NE(errors().find("lua://engine.luc does not match its built-in digest"),
              std::string::npos)
        << errors();
}

// A script author's mistakes, as the terminal shows them: every script
// error on standard error with its chunk, line and message, an error
// repeated every frame written once and then counted (when it changes and
// at exit), and a start whose engine script does not load or bind ending
// with status 3 and the reason. Most bundles are the open-scripts manifest
// with one engine.lua, run by the program that reads scripts unverified;
// the last two are the game's own bundle, run by the real program, with
// one compiled script replaced by its source (not precompiled, so refused).
TEST_F(ApplicationTest, ScriptErrorsAreOnStandardErrorAndAStartWithoutAGameFails) {
    struct Case {
        const char* name;
        bool shipped;       // the game's own bundle instead of the open one
        const char* script; // under lua/
        const char* text;
        std::vector<std::string> args; // besides --resources
        int status;
        std::vector<std::string> lines; // whole lines of standard error, in order
        int allLines = -1;              // how many lines standard error has, when set
    };
    const std::string nilIndex = "[string \"engine.lua\"]:6: ? - [string \"engine.lua\"]:6: "
                                 "attempt to index local 'cfg' (a nil value)";
    const std::string tick = "script error: [string \"engine.lua\"]:7: error - "
                             "[string \"engine.lua\"]:7: ";
    const std::string badBinder = "[string \"engine.lua\"]:3: ? - [string \"engine.lua\"]:3: "
                                  "attempt to call method 'nothing' (a nil value)";
    const Case cases[] = {
        {"a typo in a created hook",
         false,
         "engine.lua",
         R"lua(engine = {}
function engine.bindEngine(host)
  local game = MainGame()
  game.lua = { created = function(self, game)
    local cfg = nil
    local w = cfg.width
  end }
  host:pushGame(game)
end
)lua",
         {"--frames", "5"},
         0,
         {"script error: " + nilIndex}},
        // 70 frames give the 50 ticks this needs with room to spare.
        {"an error in tick every frame",
         false,
         "engine.lua",
         R"lua(engine = {}
local ticks = 0
local hooks = {}
function hooks:tick(game, dt)
  ticks = ticks + 1
  local text = ticks <= 40 and 'every frame' or ticks <= 50 and 'then another' or nil
  if text then error(text) end
end
function engine.bindEngine(host)
  local game = MainGame()
  game.lua = hooks
  host:pushGame(game)
end
)lua",
         {"--frames", "70"},
         0,
         {tick + "every frame", "script error: last message repeated 39 times",
          tick + "then another", "script error: last message repeated 9 times"}},
        // Without a limit: the run ends once the window has shown.
        {"an engine script that does not compile",
         false,
         "engine.lua",
         "engine = {\n",
         {},
         3,
         {"script error: error loading module 'engine' from file 'engine.lua':",
          "\t[string \"engine.lua\"]:2: unexpected symbol near '<eof>'",
          "zorvex: no game runs: the engine script could not be loaded: error loading module "
          "'engine' from file 'engine.lua':"}},
        // An error value that is not text still tells where it was raised.
        {"an engine script that raises a table",
         false,
         "engine.lua",
         "engine = {}\nerror({code = 1})\n",
         {"--frames", "5"},
         3,
         {"script error: [string \"engine.lua\"]:2: (error object is a table value)",
          "zorvex: no game runs: the engine script could not be loaded: [string \"engine.lua\"]:2: "
          "(error object is a table value)"}},
        // With a limit far away: the run ends at once.
        {"a failing bindEngine",
         false,
         "engine.lua",
         "engine = {}\nfunction engine.bindEngine(host)\n  host:nothing()\nend\n",
         {"--seconds", "600"},
         3,
         {"script error: " + badBinder,
          "zorvex: no game runs: engine.bindEngine failed: " + badBinder}},
        // A bound function called with a wrong argument at the top level of
        // the engine script: the line that called it.
        {"a binding error at the top level of the engine script",
         false,
         "engine.lua",
         "engine = {}\nlocal v = v2f('x', 'y')\n",
         {"--frames", "5"},
         3,
         {"script error: [string \"engine.lua\"]:2: No matching overload found, candidates:"}},
        // Two actors failing on lines of their own every frame, 30 ticks
        // each: each message once, then each count once.
        {"two hooks failing alternately",
         false,
         "engine.lua",
         R"lua(engine = {}
local function failing(line)
  local ticks = 0
  return { tick = function(self, actor)
    ticks = ticks + 1
    if ticks > 30 then return end
    if line == 1 then error('first') end
    error('second')
  end }
end
function engine.bindEngine(host)
  local game = MainGame()
  host:pushGame(game)
  for line = 1, 2 do
    local actor = ActorBase()
    actor.lua = failing(line)
    game:getScene():spawn(actor)
  end
end
)lua",
         {"--frames", "70"},
         0,
         {"script error: [string \"engine.lua\"]:7: error - [string \"engine.lua\"]:7: first",
          "script error: [string \"engine.lua\"]:8: error - [string \"engine.lua\"]:8: second",
          "script error: repeated 29 times: [string \"engine.lua\"]:7: error - "
          "[string \"engine.lua\"]:7: first",
          "script error: repeated 29 times: [string \"engine.lua\"]:8: error - "
          "[string \"engine.lua\"]:8: second"},
         4},
        // No game left to run, at start or once the last one is gone.
        {"a bindEngine that pushes no game",
         false,
         "engine.lua",
         "engine = {}\nfunction engine.bindEngine(host) end\n",
         {"--frames", "5"},
         3,
         {"zorvex: no game runs: the engine has no game left to run"}},
        {"a bindEngine that pops its only game",
         false,
         "engine.lua",
         "engine = {}\nfunction engine.bindEngine(host)\n  host:pushGame(MainGame())\n"
         "  host:popGame()\nend\n",
         {"--seconds", "600"},
         3,
         {"zorvex: no game runs: the engine has no game left to run"}},
        {"the only game destroys itself",
         false,
         "engine.lua",
         "engine = {}\nfunction engine.bindEngine(host)\n  local game = MainGame()\n"
         "  game.lua = { tick = function(self, g) g:destroy() end }\n  host:pushGame(game)\nend\n",
         {"--seconds", "600"},
         3,
         {"zorvex: no game runs: the engine has no game left to run"}},
        {"the game's engine script not precompiled",
         true,
         "engine.lua",
         "engine = {}\n",
         {"--frames", "5"},
         3,
         {"engine::Files: lua://engine.lua does not match its built-in digest: refused",
          "script error: [string \"require 'engine'\"]:1: module 'engine' not found:",
          "zorvex: no game runs: the engine script could not be loaded: "
          "[string \"require 'engine'\"]:1: module 'engine' not found:"}},
        {"the game's menu script not precompiled, so bindEngine fails",
         true,
         "platform/mac/main.lua",
         "return {}\n",
         {"--frames", "5"},
         3,
         {"engine::Files: lua://platform/mac/main.lua does not match its built-in digest: refused",
          "script error: engine.lua:52: require - engine.lua:52: module 'platform.mac.main' not "
          "found:",
          "zorvex: no game runs: engine.bindEngine failed: engine.lua:52: require - "
          "engine.lua:52: module 'platform.mac.main' not found:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bundle: its manifest and scripts, and the case's script in
        // place of any compiled one of the same name.
        const fs::path bundle = home / "bundle";
        fs::remove_all(bundle);
        if (c.shipped) {
            fs::copy(fs::path(ZV_APPLICATION).parent_path() / "Resources", bundle,
                     fs::copy_options::recursive);
        } else {
            fs::create_directories(bundle / "lua");
            fs::copy_file(ZV_OPEN_SCRIPTS_MANIFEST, bundle / "manifest.json");
        }
        const fs::path script = bundle / "lua" / c.script;
        fs::remove(fs::path(script).replace_extension(".luc"));
        std::ofstream(script) << c.text;
        application = c.shipped ? ZV_APPLICATION : ZV_OPEN_SCRIPTS_APPLICATION;

        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--resources", bundle.string()});
        EXPECT_EQ(run(args, 30), c.status);
        const std::vector<std::string> lines = errorLines();
        auto next = lines.begin();
        for (const std::string& want : c.lines) {
            next = std::find(next, lines.end(), want);
            ASSERT_NE(next, lines.end()) << "missing, or out of order: " << want << "\n"
                                         << errors();
            ++next;
        }
        // A counted message is written once.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.lines.front()), 1) << errors();
        if (c.allLines >= 0) {
            EXPECT_EQ(static_cast<int>(lines.size()), c.allLines) << errors();
        }
        const bool told = errors().find("no game runs") != std::string::npos;
        EXPECT_EQ(told, c.status != 0) << errors();
    }
}

// On a real X server (Xvfb): the window's picture matches a kept picture
// of the title menu, loosely (fonts and blending may round differently).
TEST_F(ApplicationTest, TitleMenuOnAnXServerLooksLikeTheKeptPicture) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    ASSERT_EQ(run({"--frames", "5", "--screenshot", shot("x11")}, 60, true), 0);
    engine::Image picture, kept;
    ASSERT_TRUE(load(shot("x11"), picture));
    ASSERT_TRUE(load(ZV_REFERENCE_DIR "/title-menu.png", kept));
    long total = 0;
    int far = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = at(picture, x, y), q = at(kept, x, y);
            const int d = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            total += d;
            far += d > 60;
        }
    EXPECT_LT(total / (kWidth * kHeight), 4) << "mean difference per pixel";
    EXPECT_LT(far, kWidth * kHeight / 100) << "pixels far from the kept picture";
}

// Fullscreen on SDL's offscreen driver (a 1024 x 768 screen) and on an X
// server (1280 x 1024): F on the menu switches to the whole screen with the
// game full height in the centre between black bars, the mode is stored,
// and the next run starts in it.
TEST_F(ApplicationTest, FullscreenIsEnteredAndRemembered) {
    const bool haveX = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    for (const bool x11 : {false, true}) {
        SCOPED_TRACE(x11 ? "X server" : "offscreen driver");
        if (x11 && !haveX) {
            std::printf("xvfb-run is not installed (package xvfb): X server run skipped\n");
            continue;
        }
        const int width = x11 ? 1280 : 1024;
        const int height = x11 ? 1024 : 768;
        // The view: three quarters as wide as the screen is high, centred.
        const int viewWidth = height * 3 / 4;
        const int viewX = width / 2 - viewWidth / 2;
        fs::remove(home / "config" / "zorvex" / "defaults.plist");
        const std::string script = input("3 key F\n20 screenshot " + shot("full") + "\n");
        ASSERT_EQ(run({"--frames", "20", "--input", script}, 60, x11), 0) << errors();
        ASSERT_EQ(run({"--frames", "5", "--screenshot", shot("next")}, 60, x11), 0) << errors();
        std::ifstream in(home / "config" / "zorvex" / "defaults.plist");
        const std::string defaults((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        EXPECT_NE(defaults.find("<key>__fullscreen</key>\n\t<true/>"), std::string::npos)
            << defaults;

        for (const char* name : {"full", "next"}) {
            std::ifstream file(shot(name), std::ios::binary);
            const engine::Bytes bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
            engine::Image picture;
            ASSERT_TRUE(picture.loadPNG(bytes)) << name;
            ASSERT_EQ(picture.getSize(), Vector2<int>(width, height)) << name;
            // (x, y) from the bottom left.
            auto pixel = [&](int x, int y) {
                const uint8_t* p =
                    picture.getData() + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
                return Rgb{p[0], p[1], p[2]};
            };
            for (int x : {10, viewX - 6, viewX + viewWidth + 6, width - 10})
                for (int y : {10, height / 2, height - 10})
                    EXPECT_TRUE(near(pixel(x, y), {0, 0, 0}, 0))
                        << name << " bar at " << x << ", " << y;
            // The game's background at its top corners and its bottom edge.
            for (int x : {viewX + 6, viewX + viewWidth - 7})
                for (int y : {height - 14, 4})
                    EXPECT_TRUE(near(pixel(x, y), kBackground))
                        << name << " game at " << x << ", " << y;
        }
        fs::remove(shot("full"));
        fs::remove(shot("next"));
    }
}

TEST_F(ApplicationTest, TerminationSignalEndsTheRunLikeClosingTheWindow) {
    // A normal exit (status 0), not death by the signal, well before the
    // run's own end.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"--seconds", "60"}, 30, false, true), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
}

TEST_F(ApplicationTest, RefusesArgumentsItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> refused = {
        {"--frames", "0"},
        {"--frames", "3x"},
        {"--seconds", "-1"},
        {"--screenshot", "x"},
        {"--screenshot"},
        {"--colour"},
        {"--input", "/nonexistent/input.txt"},
    };
    for (const auto& args : refused)
        EXPECT_EQ(run(args, 20), 2) << testing::PrintToString(args);
}

} // namespace
