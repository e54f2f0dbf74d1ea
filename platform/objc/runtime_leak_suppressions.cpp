// GCC's Objective-C runtime keeps its class tables, method lists and type texts for the life of
// the process in memory that LeakSanitizer cannot trace back to a root, so it reports them at
// exit. The runtime makes those with objc_malloc and objects with objc_calloc
// (class_createInstance), so only the first are left out: an object that the program leaks still
// shows.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:objc_malloc\n"
         "leak:objc_realloc\n";
}
