/*
 * Loads the ICU library at run time and fills a table of function pointers from it. Load opens the
 * library and has Resolve look up each call by its versioned name; LoadedIcu runs it once and
 * hands out the kept outcome. The table is given out only when complete, so a caller that gets a
 * pointer may use all its members.
 */
#include "interchange/icu_calls.h"

#include <dlfcn.h>

namespace telvora {
namespace {

// ICU's headers give each call its versioned name (utrans_openU_72): the name to look up
// is the macro's expansion, spelt as a string.
#define TELVORA_SPELT(x) #x
// The # operator takes its argument unexpanded, so this extra step is needed: it turns
// utrans_openU into utrans_openU_72 first, and TELVORA_SPELT then quotes that.
#define TELVORA_SPELT_EXPANDED(x) TELVORA_SPELT(x)

constexpr const char* kLibrary = "libicui18n.so." TELVORA_SPELT_EXPANDED(U_ICU_VERSION_MAJOR_NUM);

template <typename Function>
bool Resolve(void* library, const char* name, Function* function, std::string* missing) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  // Only the first name not found is kept, for the message.
  if (*function == nullptr && missing->empty()) missing->assign(name);
  return *function != nullptr;
}

struct Loaded {
  IcuCalls calls{};
  bool usable = false;
  std::string why;
};

Loaded Load() {
  Loaded loaded;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    loaded.why = "cannot load " + std::string(kLibrary) + ": " + (error ? error : "not found");
    return loaded;
  }
  IcuCalls& c = loaded.calls;
  std::string missing;
  bool complete =
      Resolve(library, TELVORA_SPELT_EXPANDED(utrans_openU), &c.open_transliterator, &missing);
  complete &=
      Resolve(library, TELVORA_SPELT_EXPANDED(utrans_transUChars), &c.transliterate, &missing);
  complete &=
      Resolve(library, TELVORA_SPELT_EXPANDED(utrans_close), &c.close_transliterator, &missing);
  // This call and some below live in a library that libicui18n links; dlsym on a handle searches
  // its dependencies too.
  complete &=
      Resolve(library, TELVORA_SPELT_EXPANDED(unorm2_getNFCInstance), &c.nfc_instance, &missing);
  complete &= Resolve(library, TELVORA_SPELT_EXPANDED(unorm2_normalize), &c.normalize, &missing);
  complete &= Resolve(library, TELVORA_SPELT_EXPANDED(u_hasBinaryProperty), &c.has_binary_property,
                      &missing);
  complete &= Resolve(library, TELVORA_SPELT_EXPANDED(u_charType), &c.char_type, &missing);
  complete &= Resolve(library, TELVORA_SPELT_EXPANDED(uscript_getScript), &c.script, &missing);
  if (!complete) {
    dlclose(library);
    loaded.why = std::string(kLibrary) + " lacks " + missing;
    return loaded;
  }
  // The library stays loaded until the process ends.
  loaded.usable = true;
  return loaded;
}

}  // namespace

const IcuCalls* LoadedIcu(std::string* why) {
  // A static local is initialised once, even with several threads calling; a failed load is kept
  // as well and not tried again.
  static const Loaded loaded = Load();
  if (why != nullptr) *why = loaded.why;
  return loaded.usable ? &loaded.calls : nullptr;
}

}  // namespace telvora
