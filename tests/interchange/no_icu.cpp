// A library with the file name of ICU's (libicui18n.so.NN) and none of its calls: first on
// LD_LIBRARY_PATH, it is what a machine where ICU cannot be used gives the import.
extern "C" int telvora_no_icu_here() {
  return 0;
}
