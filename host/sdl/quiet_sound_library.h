#pragma once
// The sound library beneath SDL (ALSA) writes its own complaints to stderr
// when it finds no device, lines before the host's own one-line warning.

// Hands the library's messages to a handler that drops them, if the library
// is on this system; call before SDL opens its audio. The library then stays
// loaded for the life of the process, as SDL keeps it.
void QuietSoundLibrary();
