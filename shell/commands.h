// The commands the main menu runs.
#pragma once

#include "shell/program.h"

namespace telvora {

void EnterCommand(Program& p);   // editing/enter_command.cpp
void UpdateCommand(Program& p);  // editing/update_command.cpp
void LookUpCommand(Program& p);  // finding/look_up_command.cpp
void DeleteCommand(Program& p);  // finding/delete_command.cpp
void PrintCommand(Program& p);   // finding/print_command.cpp
void ExitCommand(Program& p);    // shell/exit_command.cpp

}  // namespace telvora
