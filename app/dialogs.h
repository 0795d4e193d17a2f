#pragma once
// The small modal screens: title and help boxes, the yes/no question, the free-memory line
// and the shell.

namespace app {

void title_screen();
void help_screen();
// 1 for "OK" (a press left of x 160), 0 for "CANCEL".
int ask_yes_no(const char* question);
void free_memory_screen();
void run_shell();

}  // namespace app
