#pragma once
// Exit status of the vexlot executable (listed by --help and in the README).
namespace app {

enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,        ///< the run did not do what it was asked (autoplay: a level not won)
  kExitBadGameFile = 2,   ///< a scene, prefab or level file is broken or cannot be read
  kExitNoWindow = 3,      ///< no window or GL context could be made
  kExitBadReplay = 4,     ///< the replay file is broken or cannot be read
  kExitCannotWrite = 5,   ///< the screenshot could not be written
  kExitStore = 6,         ///< the saved progress (data folder, prefs.db, log) cannot be opened
  kExitBusy = 7,          ///< another vexlot is already using the data folder
  kExitUsage = 64,        ///< a bad command line (an unknown option, a number out of range, ...)
  // 128 + N: stopped by signal N (130 for Ctrl-C, 143 for SIGTERM), after a clean shutdown.
};

/// The lines --help prints about them.
inline constexpr const char* kExitCodeHelp =
    "Exit status:\n"
    "  0    done\n"
    "  1    the run did not succeed (autoplay: a level was not won)\n"
    "  2    a scene, prefab or level file is broken or cannot be read\n"
    "  3    no window could be opened\n"
    "  4    the replay file is broken or cannot be read\n"
    "  5    the screenshot could not be written\n"
    "  6    saved progress cannot be opened (data folder, prefs.db or vexlot.log)\n"
    "  7    another vexlot is already using the data folder\n"
    "  64   bad command line\n"
    "  130, 143  stopped by Ctrl-C or SIGTERM";

}  // namespace app
