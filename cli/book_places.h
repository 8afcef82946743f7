// Where the program's files are: the book's directory (from the command line or the
// environment) and the help file installed with the program.
#pragma once

#include <string>

namespace telvora {

// What decides the book's directory, first to last; an empty value counts as not set.
struct BookDirSources {
  std::string option;         // -d DIR
  std::string book_dir;       // $TELVORA_BOOK_DIR
  std::string xdg_data_home;  // $XDG_DATA_HOME (a relative one is ignored, as XDG says)
  std::string home;           // $HOME, else the user's home directory
};

// The book's directory, absolute (relative ones are taken from the working directory), or
// "" where nothing names one (no home directory either).
std::string ChooseBookDir(const BookDirSources& sources);

// The sources of this process: the option given and the environment; without $HOME, the
// user's home directory from the password entry (HomeOfUser), so that --help and a run name
// the same directory.
BookDirSources BookDirSourcesOf(const std::string& option);
// The user's home directory from the password entry, for a process started without HOME
// (from a service, say); "" where there is none.
std::string HomeOfUser();

// Makes `dir` and any missing parents, each with mode 0700; an existing directory (or a
// symbolic link to one) is left as it is. Gives "" or a one-line reason.
std::string MakeBookDir(const std::string& dir);

// The help file that belongs to the program at `executable`: ../share/telvora/phone.hlp
// from its directory, so an installed copy, a relocated prefix and the build tree
// (bin/telvora, share/telvora/phone.hlp) each find their own.
std::string HelpFileBeside(const std::string& executable);
// That of this process (from /proc/self/exe), or "" where the program's path is unknown.
std::string InstalledHelpFile();

}  // namespace telvora
