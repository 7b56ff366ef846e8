// The workbench's command line: which game folder it opens (the current one, one given with
// --dir, or the game master's own with --home, which gets the demo game when it is made), or
// the help or the version instead of the window.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sl::start {

inline constexpr std::string_view kWorkbenchName = "spielleiter";
// The game master's own game folder, in the user's folder.
inline constexpr std::string_view kHomeGameFolder = "spielleiter";

// What the command line asks for.
struct Start {
  bool openWorkbench = false;  // false: the program ends at once with status
  int status = 0;
  std::string folder;  // the game folder; empty for the current one
};

// The game folder the archive for Windows keeps beside the programs, with the demo game in it.
inline constexpr std::string_view kArchiveGameFolder = "Spiel";

// Where the demo game may lie for the executable at that path, in the order looked at:
// <its folder>/../share/spielleiter/demo, where the installation and the build tree put it,
// then <its folder>/Spiel, where the archive for Windows keeps it. The installed copy comes
// first: it is the demo as shipped, while Spiel is a game folder the game master may have
// played in. Empty without the executable's path.
std::vector<std::string> DemoFolderPlaces(const std::string& executable);
// The first of those places that holds a game (QAMObjek.dat and QAMSpiel.dat as files);
// empty when none does.
std::string DemoFolder(const std::string& executable);

// Parses the command line and prepares the game folder it names: --home makes the game
// master's own folder when it is missing and copies the demo game found beside executable (see
// DemoFolder) into it. Help and version go to out, every problem to err in one line.
Start PrepareStart(int argc, char** argv, const std::string& executable, std::ostream& out,
                   std::ostream& err);

}  // namespace sl::start
