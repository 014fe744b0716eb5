#pragma once

#include <string>

namespace drovana {

// The folder for the rescue copy of config.cfg, in the user's state folder: on Linux
// $XDG_STATE_HOME/drovana when that is an absolute path, else ~/.local/state/drovana; on
// Windows %LOCALAPPDATA%\Drovana. Empty when there is none. On Windows both paths are given as
// the ANSI file functions reach them (through short names where needed), else empty.
std::string RescueFolder();

// The current folder's path; empty when it cannot be learnt.
std::string CurrentFolder();

}  // namespace drovana
