// The workbench's command line: the game folder it opens, the game master's own folder with the
// demo game, and the help and version that end at once.
#include "start/start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/system.h"
#include "support/world_builder.h"
#include "version.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Names the user's folder on each system. The fixture points it into the scratch folder, so a run
// with --home works there and not in the real user's folder; the refusal for an unset variable is
// expected to quote this same name.
constexpr const char* kHomeVariable = "USERPROFILE";
#else
constexpr const char* kHomeVariable = "HOME";
#endif

// A fake installation in a scratch folder: bin/spielleiter, share/spielleiter/demo/ with the
// demo game's three files and a folder that is no file of it, and home/ as the user's folder.
class Start : public ::testing::Test {
 protected:
  // The body runs after all members are initialised, so kDemo and dir are ready although they are
  // declared further down. The old value is copied into a string before the variable is changed,
  // because the pointer from getenv need not survive that change.
  Start() {
    const char* home = std::getenv(kHomeVariable);
    if (home != nullptr) homeBefore = home;
    // Creating Alt also creates the demo folder above it. Alt stands there as a trap: a copy that
    // took folders along would show it in the new game folder.
    fs::create_directories(NativePath(root("share/spielleiter/demo/Alt")));
    fs::create_directories(NativePath(root("bin")));
    fs::create_directories(NativePath(root("home")));
    for (const auto& [name, bytes] : kDemo) dir.Write("share/spielleiter/demo/" + name, bytes);
    test::SetEnvironment(kHomeVariable, root("home").c_str());
  }
  // A null pointer stands for a variable that was not set before, so it is unset again instead of
  // being left as an empty string. The body runs before the members are destroyed, so the variable
  // no longer points into the scratch folder when dir goes.
  ~Start() override {
    test::SetEnvironment(kHomeVariable, homeBefore ? homeBefore->c_str() : nullptr);
  }

 public:
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

 protected:
  std::string root(const std::string& path) const { return dir.Path(path); }
  std::string executable() const { return root("bin/spielleiter"); }

  // Calls PrepareStart with arguments laid out as main gets them: the program name first, and a
  // closing null pointer that the count leaves out. args is taken by value because argv points
  // into its strings, and the name is inserted before those pointers are taken, since inserting
  // moves the strings. Both streams are emptied first, so a test reads the output of its last run
  // only. An empty program means the fixture's own executable; the case of an empty path is
  // therefore tested on DemoFolder directly.
  start::Start run(std::vector<std::string> args, const std::string& program = "") {
    args.insert(args.begin(), "spielleiter");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    out.str("");
    err.str("");
    return start::PrepareStart(static_cast<int>(args.size()), argv.data(),
                               program.empty() ? executable() : program, out, err);
  }

  // The name and bytes of each demo file. The control characters in the world file make a copy
  // that alters such bytes fail, and the size of this list is also the number of entries expected
  // in a fresh copy.
  const std::vector<std::pair<std::string, std::string>> kDemo = {
      {"QAMObjek.dat", "welt\x01\x02"}, {"QAMSpiel.dat", "spieler"}, {"Nordmark.dat", "karte"}};
  std::ostringstream out;
  std::ostringstream err;

  test::ScratchDirectory dir{"start"};

 private:
  // Empty when the variable was not set at all, which differs from a variable set to an empty
  // string.
  std::optional<std::string> homeBefore;
};

TEST_F(Start, VersionAndHelpEndAtOnceWithStatusZero) {
  start::Start s = run({"--version"});
  EXPECT_FALSE(s.openWorkbench);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(out.str(), "spielleiter " + std::string(kVersion) + "\n");

  s = run({"--help"});
  EXPECT_FALSE(s.openWorkbench);
  EXPECT_EQ(s.status, 0);
  for (const char* option : {"--dir ORDNER", "--home", "--version", "--help", "Aufruf:"}) {
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(Start, TheGameFolderIsTheCurrentOneOrAnExistingOneGiven) {
  dir.Write("datei", "x");
  const struct {
    std::vector<std::string> args;
    bool opens;
    // Empty for a refusal, but also for a start without arguments: there it means that the current
    // folder is the game folder.
    std::string folder;
    std::string problem;  // the start of the line on standard error
  } cases[] = {
      {{}, true, "", ""},
      {{"--dir", root("home")}, true, root("home"), ""},
      {{"--dir", root("fehlt")}, false, "", "spielleiter: Ordner nicht gefunden: " + root("fehlt")},
      {{"--dir", root("datei")}, false, "", "spielleiter: Ordner nicht gefunden: "},
      {{"--dir"}, false, "", "spielleiter: --dir braucht genau einen Wert"},
      {{"--home", "--dir", root("home")}, false, "", "spielleiter: --dir und --home gehen nicht"},
      {{"--fenster"}, false, "", "spielleiter: nicht erwartet: --fenster"},
  };
  for (const auto& c : cases) {
    // The label for a failing case; the first case has no arguments, so args[0] must not be read
    // there.
    const std::string shown = c.args.empty() ? "(nichts)" : c.args[0];
    const start::Start s = run(c.args);
    EXPECT_EQ(s.openWorkbench, c.opens) << shown;
    EXPECT_EQ(s.folder, c.folder) << shown;
    EXPECT_EQ(s.status, c.opens ? 0 : 2) << shown;
    // rfind with position 0 matches only at the start of the text, so this compares a prefix. An
    // empty problem matches any output, which is why silence is checked separately below.
    EXPECT_EQ(err.str().rfind(c.problem, 0), 0U) << shown << ": " << err.str();
    if (c.problem.empty()) {
      EXPECT_EQ(err.str(), "") << shown;
    }
  }
  // None of the runs above may create the own folder, not even the one that names --home together
  // with --dir and is refused.
  EXPECT_FALSE(fs::exists(NativePath(root("home/spielleiter"))));
}

TEST_F(Start, HomeMakesTheOwnFolderWithACopyOfEveryFileOfTheDemoGame) {
  // An installed demo game may be read-only; the game master's copy of it is not.
  fs::permissions(NativePath(root("share/spielleiter/demo/QAMObjek.dat")), fs::perms::owner_read);
  const start::Start s = run({"--home"});
  EXPECT_TRUE(s.openWorkbench);
  // Compared as paths, so that the kind of separator in the returned string does not matter.
  EXPECT_EQ(NativePath(s.folder), NativePath(root("home")) / "spielleiter");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(dir.Files().size(), 3U);  // bin, home, share: nothing beside them
  for (const auto& [name, bytes] : kDemo) {
    EXPECT_EQ(dir.Read("home/spielleiter/" + name), bytes) << name;
    EXPECT_EQ(dir.Read("share/spielleiter/demo/" + name), bytes) << name;
  }
  std::vector<std::string> made;
  // The iterator lists folders as well as files, so a copied Alt would raise the count from 3 to
  // 4.
  for (const auto& entry : fs::directory_iterator(NativePath(s.folder))) {
    made.push_back(Utf8Path(entry.path().filename()));
  }
  EXPECT_EQ(made.size(), kDemo.size()) << "the demo's folder Alt is no file of the game";
  EXPECT_NE(
      fs::status(NativePath(s.folder) / "QAMObjek.dat").permissions() & fs::perms::owner_write,
      fs::perms::none);
  // Adds the write permission to the read permission set above; without the add option the call
  // would replace it.
  fs::permissions(NativePath(root("share/spielleiter/demo/QAMObjek.dat")), fs::perms::owner_write,
                  fs::perm_options::add);  // so that the scratch folder can go on every system
}

// What counts is that the folder exists, not what it holds: a world of the game master's is
// neither overwritten nor completed with the demo's other files.
TEST_F(Start, HomeUsesAnExistingFolderAsItIs) {
  fs::create_directories(NativePath(root("home/spielleiter")));
  dir.Write("home/spielleiter/QAMObjek.dat", "meine Welt");
  const start::Start s = run({"--home"});
  EXPECT_TRUE(s.openWorkbench);
  EXPECT_EQ(dir.Read("home/spielleiter/QAMObjek.dat"), "meine Welt");
  EXPECT_FALSE(dir.Has("home/spielleiter/QAMSpiel.dat"));
  EXPECT_FALSE(dir.Has("home/spielleiter/Nordmark.dat"));
  EXPECT_EQ(err.str(), "");

  // An empty folder is the game master's too: it stays empty.
  fs::remove_all(NativePath(root("home/spielleiter")));
  fs::create_directories(NativePath(root("home/spielleiter")));
  EXPECT_TRUE(run({"--home"}).openWorkbench);
  EXPECT_TRUE(fs::is_empty(NativePath(root("home/spielleiter"))));
}

// With the program in anderswo/bin, the places searched are anderswo/share/spielleiter/demo and
// anderswo/bin/Spiel. Neither exists, and the fixture's own demo must not be found from there. A
// missing demo is only reported; the workbench still opens.
TEST_F(Start, HomeWithoutADemoGameMakesAnEmptyFolderAndSaysSo) {
  fs::create_directories(NativePath(root("anderswo/bin")));
  const start::Start s = run({"--home"}, root("anderswo/bin/spielleiter"));
  EXPECT_TRUE(s.openWorkbench);
  EXPECT_TRUE(fs::is_empty(NativePath(root("home/spielleiter"))));
  EXPECT_NE(err.str().find("kein Demospiel gefunden"), std::string::npos) << err.str();
  EXPECT_EQ(start::DemoFolder(""), "");
}

TEST_F(Start, HomeRefusesWhenThereIsNoUserFolderOrNoFolderUnderTheName) {
  // The fixture's destructor puts back the value from before the test, so unsetting it here does
  // not reach other tests.
  test::SetEnvironment(kHomeVariable, nullptr);
  start::Start s = run({"--home"});
  EXPECT_FALSE(s.openWorkbench);
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(err.str(), "spielleiter: " + std::string(kHomeVariable) +
                           " ist nicht gesetzt: kein eigener Spielordner\n");

  test::SetEnvironment(kHomeVariable, root("home").c_str());
  // A plain file occupies the name of the folder. The start must refuse and leave the file's
  // content alone.
  dir.Write("home/spielleiter", "eine Datei");
  s = run({"--home"});
  EXPECT_FALSE(s.openWorkbench);
  EXPECT_EQ(s.status, 2);
  EXPECT_NE(err.str().find("ist kein Ordner"), std::string::npos) << err.str();
  EXPECT_EQ(dir.Read("home/spielleiter"), "eine Datei");
}

// The archive for Windows keeps the programs in one folder with the demo game in Spiel beside
// them; an installation keeps it in share/spielleiter/demo. A place counts only when it holds
// the world and its players as files, and the installed demo comes first.
TEST_F(Start, HomeTakesTheDemoGameInstalledOrElseFromTheArchivesGameFolder) {
  const std::string world = "QAMObjek.dat";
  const std::string players = "QAMSpiel.dat";
  const struct {
    std::string name;
    std::vector<std::string> installed;  // the files in share/spielleiter/demo
    std::vector<std::string> archive;    // the files in Spiel beside the program
    std::string taken;                   // "installed", "archive" or "" for none
  } cases[] = {
      {"archive only", {}, {world, players, "Nordmark.dat"}, "archive"},
      {"installed only", {world, players}, {}, "installed"},
      {"both: the installed first", {world, players}, {world, players}, "installed"},
      {"installed without its players", {world}, {world, players}, "archive"},
      {"installed without its world", {players}, {world, players}, "archive"},
      {"archive without its players", {}, {world}, ""},
      {"archive without its world", {}, {players, "Nordmark.dat"}, ""},
      {"the world a folder", {}, {players, world + "/"}, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets an installation of its own, lagen/1/, lagen/2/ and so on, so files laid out
    // for one case cannot satisfy the next.
    const std::string at = "lagen/" + std::to_string(++n) + "/";
    const std::string installed = at + "share/spielleiter/demo/";
    const std::string archive = at + "spielleiter/Spiel/";
    // Both folders are made even when a case puts nothing in them, so an empty folder must be
    // passed over just like a missing one.
    fs::create_directories(NativePath(root(installed)));
    fs::create_directories(NativePath(root(archive)));
    for (const auto& [folder, names] : {std::pair{installed, c.installed}, {archive, c.archive}}) {
      for (const std::string& name : names) {
        // A name ending in a slash asks for a folder of that name; the last case uses it to put a
        // folder where the world file should be.
        if (name.ends_with('/')) {
          fs::create_directories(NativePath(root(folder + name)));
        } else {
          dir.Write(folder + name, folder + name);  // each file's bytes say where it came from
        }
      }
    }
    // Only the path is used: no file is created for the program. Its folder is spielleiter, so
    // share lies one level up and Spiel directly beside the program.
    const std::string program = root(at + "spielleiter/spielleiter.exe");
    const std::string expected =
        c.taken.empty() ? "" : root(c.taken == "installed" ? installed : archive);
    // The expected folder is written with a trailing slash, and parent_path takes just that off:
    // .../demo/ becomes .../demo. An empty path stays empty.
    EXPECT_EQ(NativePath(start::DemoFolder(program)), NativePath(expected).parent_path()) << c.name;

    // An existing folder is used as it is, so without this the copy from the case before would
    // remain and nothing new would be copied.
    fs::remove_all(NativePath(root("home/spielleiter")));
    const start::Start s = run({"--home"}, program);
    EXPECT_TRUE(s.openWorkbench) << c.name;
    if (c.taken.empty()) {
      EXPECT_TRUE(fs::is_empty(NativePath(root("home/spielleiter")))) << c.name;
      // The message must name both places, in the order in which they are searched. The size is
      // asserted first because the two entries are then read by index.
      const std::vector<std::string> looked = start::DemoFolderPlaces(program);
      ASSERT_EQ(looked.size(), 2U);
      EXPECT_NE(
          err.str().find("kein Demospiel gefunden (" + looked[0] + " oder " + looked[1] + ")"),
          std::string::npos)
          << c.name << ": " << err.str();
      continue;
    }
    EXPECT_EQ(err.str(), "") << c.name;
    // The bytes of each file are its own path below the scratch folder, so equal bytes prove which
    // of the two places it was copied from, even when both hold the same names.
    const std::string from = c.taken == "installed" ? installed : archive;
    for (const std::string& name : c.taken == "installed" ? c.installed : c.archive) {
      EXPECT_EQ(dir.Read("home/spielleiter/" + name), from + name) << c.name << ": " << name;
    }
  }
}

// Checks the places by path alone, without any files on disk. For /usr/bin/spielleiter the share
// folder is beside bin, while Spiel is inside bin. The expected paths are normalised, so a result
// that still contained a step such as bin/.. would not be equal.
TEST(DemoFolder, IsLookedForInTheShareFolderBesideTheExecutablesFolderThenInSpielBesideIt) {
  const auto places = [](const std::string& executable) {
    std::vector<fs::path> paths;
    for (const std::string& place : start::DemoFolderPlaces(executable)) {
      paths.push_back(NativePath(place));
    }
    return paths;
  };
  EXPECT_EQ(places("/usr/bin/spielleiter"),
            (std::vector<fs::path>{NativePath("/usr/share/spielleiter/demo").lexically_normal(),
                                   NativePath("/usr/bin/Spiel").lexically_normal()}));
  EXPECT_EQ(places("/work/build/ci/app/spielleiter").front(),
            NativePath("/work/build/ci/share/spielleiter/demo").lexically_normal());
  // Without the program's own path the demo game is not looked for in the current folder.
  EXPECT_TRUE(places("").empty());
}

}  // namespace
}  // namespace sl
