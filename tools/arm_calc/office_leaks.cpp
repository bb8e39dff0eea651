// The office's runtime keeps its bootstrap context, type manager and
// string pool for the life of the process and never frees them: that is
// by design there, not a leak of ours. A sanitizer build of the helper
// reports only what our own code leaves behind. (Outside a sanitizer build
// nothing calls this function.)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libuno_sal.so\n"
           "leak:libuno_cppu.so\n"
           "leak:libuno_cppuhelpergcc3.so\n"
           "leak:libuno_salhelpergcc3.so\n"
           "leak:/usr/lib/libreoffice/program/\n";
}
