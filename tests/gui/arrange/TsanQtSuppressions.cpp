// Read by ThreadSanitizer at start-up in a sanitizer build (ignored
// otherwise). Qt is not built with it: the raster engine hands large fills to
// its own thread pool and the X11 platform reads events on a thread of its
// own, hand-overs the sanitizer cannot see, so its reports inside Qt and xcb
// are not ours. Races in our code still stop the run.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libQt6XcbQpa.so\n"
           "race:libxcb.so\n";
}
