#include "host/sdl/quiet_sound_library.h"

// Windows' sound drivers print nothing of their own.
void QuietSoundLibrary() {}
