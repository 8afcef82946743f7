// The run-time error numbers by which the platform reports a failed file or printer
// operation (the numbers the program's stop line and exit code carry).
#pragma once

namespace telvora {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
// A file would pass the size limit of the process (ulimit -f): no full disk.
constexpr int kFileTooLarge = 107;
// A book longer than the program takes (kMaxBookFileBytes): another file, or books joined.
constexpr int kFileTooLong = 108;
constexpr int kWriteProtected = 150;
constexpr int kNotReady = 152;
constexpr int kDeviceWriteFault = 160;
constexpr int kGeneralFailure = 162;
constexpr int kOutOfMemory = 203;

}  // namespace telvora
