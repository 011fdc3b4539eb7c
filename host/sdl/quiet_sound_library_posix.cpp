#include "host/sdl/quiet_sound_library.h"

#include <dlfcn.h>

namespace {

// libasound's error handler type; its header is not needed for one call, and
// the library is looked up at run time as SDL itself does, so no build or
// package depends on it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void* g_alsa = nullptr;

}  // namespace

void QuietSoundLibrary() {
  if (g_alsa) return;
  g_alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!g_alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(g_alsa, "snd_lib_error_set_handler"))) {
    set(&DropAlsaMessage);
  }
}
