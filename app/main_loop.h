#pragma once
// The polling loop of the editor and the dispatch of one press over the screen regions.

namespace app {

// Runs until the quit tool is chosen, then empties the bank.
void main_loop();
// Handles one poll during which a button is held.
void dispatch_click();

}  // namespace app
