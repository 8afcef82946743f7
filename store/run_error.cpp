/*
 * Turns the errno value of a failed host call into the program's own error number, builds the stop
 * line from it and throws both as a ProgramStop.
 */
#include "store/run_error.h"

#include <cerrno>
#include <cstdio>

#include "screen/program_stop.h"

namespace telvora {

int ErrorNumberForHostError(int host_error) {
  switch (host_error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kShortWrite;
    case EFBIG:
      return kFileTooLarge;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kNotReady;
    case EIO:
      return kGeneralFailure;
    // Any value not listed lands here, 0 included, so success has to be ruled out before the call.
    default:
      return kGeneralFailure;
  }
}

std::string ErrorReference(int number, ErrorSite site, int detail) {
  char reference[32];
  // The mask keeps YYYY at four digits: number 5, BookRead and detail 65537 give "005 at
  // 0102:0001".
  std::snprintf(reference, sizeof reference, "%03d at %04X:%04X", number,
                static_cast<unsigned>(site), static_cast<unsigned>(detail) & 0xFFFF);
  return reference;
}

std::string RunTimeErrorLine(int number, ErrorSite site, int detail) {
  return "Runtime error " + ErrorReference(number, site, detail) + ".\r\n";
}

void RunTimeError(int number, ErrorSite site, int detail) {
  throw ProgramStop{number, RunTimeErrorLine(number, site, detail)};
}

void CheckHostResult(int host_error, ErrorSite site, int detail) {
  // The file layer gives up an interrupted call only for a hang-up or termination.
  if (host_error == EINTR) throw HangupStop();
  // EINTR has to be caught before this, or the mapping's default would report it as a general
  // failure.
  if (host_error != 0) RunTimeError(ErrorNumberForHostError(host_error), site, detail);
}

}  // namespace telvora
