#include "app/bank.h"

namespace app {

namespace {
BankState state;
}

BankState& bank() { return state; }
void reset_bank() { state = BankState{}; }

}  // namespace app
