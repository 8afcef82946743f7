// The few calls of ICU that romanising uses, loaded from the installed libicu at run time
// (dlopen) the first time a text needs them: the full-screen program never maps ICU's
// 30 MB of code and data, and a machine without ICU still imports (see cp437_text.h).
#pragma once

#include <cstdint>
#include <string>

// The C API's types only; no C++ API and no link to ICU.
#ifndef U_SHOW_CPLUSPLUS_API
#define U_SHOW_CPLUSPLUS_API 0
#endif
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>

namespace telvora {

struct IcuCalls {
  decltype(&utrans_openU) open_transliterator;
  decltype(&utrans_transUChars) transliterate;
  decltype(&utrans_close) close_transliterator;
  decltype(&unorm2_getNFCInstance) nfc_instance;
  decltype(&unorm2_normalize) normalize;
  decltype(&u_hasBinaryProperty) has_binary_property;
  decltype(&u_charType) char_type;
  decltype(&uscript_getScript) script;
};

// ICU's calls as the libicu of the version built against has them (libicui18n.so.72 and
// what it links), loaded once for the whole run; nullptr where they cannot be had, with
// `why` (where given) set to one line that says so.
const IcuCalls* LoadedIcu(std::string* why = nullptr);

}  // namespace telvora
