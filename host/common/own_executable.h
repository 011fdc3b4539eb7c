#pragma once
// Where the running executable lives, for the run-time library to find the
// picture carried behind its image.
#include <string>

// The executable's path as the system knows it; on Linux "/proc/self/exe"
// itself when that cannot be read (it still opens the running image, even a
// deleted one).
std::string OwnExecutablePath();
