// The run-time error stop: the first failed file or memory operation ends the program with
// "Runtime error NNN at XXXX:YYYY." and the error number as exit code. A printer fault
// does not stop the program: it is shown in a window with the same numbers.
// XXXX names the operation that failed (ErrorSite), YYYY the record, page or line number.
#pragma once

#include <cstdint>
#include <string>

#include "screen/error_numbers.h"

namespace telvora {

enum class ErrorSite : uint16_t {
  AllocateEntries = 0x0001,
  Allocation = 0x0002,  // any other allocation of the run
  BookOpen = 0x0101,
  BookRead = 0x0102,
  BookClose = 0x0103,
  BookCreate = 0x0111,
  BookCreateWrite = 0x0112,
  BookCreateClose = 0x0113,
  BookCreateFlush = 0x0114,
  BookCreateCommit = 0x0115,
  SaveCreate = 0x0121,
  SaveWrite = 0x0122,
  SaveFlush = 0x0123,
  SaveClose = 0x0124,
  SaveCommit = 0x0125,
  // phone.sav: the book in memory kept at an end without a save, and read back at start-up.
  KeepCreate = 0x0131,
  KeepWrite = 0x0132,
  KeepFlush = 0x0133,
  KeepClose = 0x0134,
  KeepCommit = 0x0135,
  KeptOpen = 0x0141,
  KeptRead = 0x0142,
  KeptClose = 0x0143,
  HelpOpen = 0x0201,
  HelpSeek = 0x0202,
  HelpRead = 0x0203,
  HelpClose = 0x0204,
  PrintLine = 0x0401,
  PrintFinish = 0x0402,
};

// The error number for a host error (an errno value); the one table of that mapping.
int ErrorNumberForHostError(int host_error);

// "100 at 0102:0001": the error number and where it happened, as a stop line and a
// message that does not stop the program both give it.
std::string ErrorReference(int number, ErrorSite site, int detail);
// "Runtime error 100 at 0102:0001.\r\n"
std::string RunTimeErrorLine(int number, ErrorSite site, int detail);

// Ends the program through the stop (throws ProgramStop).
[[noreturn]] void RunTimeError(int number, ErrorSite site, int detail = 0);
// Stops with the error number for `host_error` unless it is 0.
void CheckHostResult(int host_error, ErrorSite site, int detail = 0);

}  // namespace telvora
