// GCC's Objective-C runtime keeps its class tables and method type texts for the life of the
// process in memory that LeakSanitizer cannot trace back to a root, so it reports them at exit.
// Only those allocations are left out: an object that the program leaks still shows.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:__objc_exec_class\n"
         "leak:class_addMethod\n"
         "leak:objc_registerClassPair\n"
         "leak:class_addIvar\n"
         "leak:sel_registerName\n";
}
