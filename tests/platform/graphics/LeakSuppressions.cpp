// fontconfig keeps the font sets and patterns it matched in caches for the life of the process,
// unreachable from anything the leak checker can see; what our own code leaks still shows.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
