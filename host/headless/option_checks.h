#pragma once
// The checks of paddle13-headless's options that look at the file system:
// made once the command line is parsed, before anything is read or written.
#include <string>

#include "host/headless/options.h"

// False with one line in error when an option names something the run cannot
// use: a --self that is not a regular file, a --cwd that is not a folder, an
// output that cannot be created, one file named by two options, a picture
// after --until, or a --wav longer than a WAV file holds.
bool CheckHeadlessOptions(const HeadlessOptions& options, std::string& error);
// The checks of a run that ends at until: a picture after it, or a --wav
// longer than a WAV file holds.
bool CheckHeadlessRunLength(const HeadlessOptions& options, MachineTime until, std::string& error);
