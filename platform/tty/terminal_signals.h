// The signals the program handles while it holds the terminal. The handlers only set a flag
// and wake the main loop through a pipe; the terminal is dealt with there. A crash signal
// raised by a fault first puts the terminal back with plain system calls, lets the program
// keep what it must (CrashKeeper), then lets the process die of it.
//
// Signal dispositions belong to the whole process, so this state is process-wide.
#pragma once

#include <termios.h>

#include <string_view>

namespace telvora::terminal_signals {

// Takes the signals: every one whose default action ends the process (the real-time ones
// too) ends the program instead, as a hang-up, with the terminal put back on the way out;
// SIGWINCH is a resize, SIGTSTP a suspension asked from outside, SIGCONT a resumption. The
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are a hang-up where another
// process sent them; raised by a fault they restore the terminal, call the crash keeper and
// die of the same signal. Called before the terminal library starts, so that it installs no
// handler of its own and Restore gives back the actions the process had.
void Install();
// Gives every signal the action it had before Install.
void Restore();

// What a crash writes to `fd` and the `modes` it sets while the terminal is held.
void SetCrashReset(int fd, const termios& modes, std::string_view emergency_reset);
// Called in the handler of a fault, after the terminal is put back, with `context`; nullptr
// for none. It runs on whatever state the fault left, so it may only make async-signal-safe
// calls: no allocation, no stdio, no locks.
using CrashKeeper = void (*)(void* context);
void SetCrashKeeper(CrashKeeper keeper, void* context);
// Whether the program holds the terminal (not while it is suspended, nor after the end):
// a crash leaves a terminal that is not held alone.
void SetTerminalHeld(bool held);

// A descriptor that turns readable when a signal has arrived; Drain empties it.
int WakeDescriptor();
void Drain();
bool HangupArrived();
// A signal has arrived that the main loop has not dealt with yet.
bool AnyPending();
// Each of these is true once per arrival of its signal.
bool TakeResize();
bool TakeSuspend();
bool TakeContinued();

// Stops the process as job control does, and comes back once it has been continued.
void StopProcess();

}  // namespace telvora::terminal_signals
