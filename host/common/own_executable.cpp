/*
 * Hands on the platform layer's answer unchanged to the host code.
 */
#include "host/common/own_executable.h"

#include "platform/os/process.h"

std::string OwnExecutablePath() { return os::OwnExecutablePath(); }
