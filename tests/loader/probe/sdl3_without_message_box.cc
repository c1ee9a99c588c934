// A stand-in SDL3 library for the start-up tests: it loads like the real one, but has no message box, so a
// report that tries to show one meets a missing entry point.
extern "C" __attribute__((visibility("default"))) int SDL_GetVersion() { return 3002010; }
