// The signals the program handles while it holds the terminal. The handlers only set a flag
// and wake the main loop through a pipe; the terminal is dealt with there. A fatal signal
// first puts the terminal back with plain system calls, then lets the process die.
//
// Signal dispositions belong to the whole process, so this state is process-wide.
#pragma once

#include <termios.h>

#include <string_view>

namespace telvora::terminal_signals {

// Handles SIGTERM, SIGHUP, SIGINT (a hang-up), SIGWINCH (a resize) and the fatal signals.
// `emergency_reset` is what a fatal signal writes to the terminal before `modes` are set.
void Install(const termios& modes, std::string_view emergency_reset);
// Gives every signal its previous action back.
void Restore();
// A descriptor that turns readable when a signal has arrived; Drain empties it.
int WakeDescriptor();
void Drain();
bool HangupArrived();
// True once per resize.
bool TakeResize();

}  // namespace telvora::terminal_signals
