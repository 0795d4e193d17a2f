#pragma once
// Endings that come from outside the editor's own loop: SIGTERM, SIGINT and SIGHUP, the
// window closed, the display lost. The editor says once how its unsaved work is kept; a
// backend that meets such an ending keeps it, tears itself down and ends the process.
namespace toolkit {

using KeepWork = void (*)();

// The editor's way of keeping its unsaved work; none (the default) keeps nothing.
void set_keep_work(KeepWork keep);
// Runs what set_keep_work gave. It touches only the editor's memory and files, never the
// window system, so it is safe to run after the display is gone.
void keep_work();

// SIGTERM, SIGINT and SIGHUP only note the signal: the handler does nothing else, so no
// work in progress (a file being saved) is cut. Backends look at every input read and
// wait and end the program there.
void catch_ending_signals();
// The signal caught, 0 for none.
int ending_signal();
// Ends the process as the signal itself would have, once the backend has torn down.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace toolkit
