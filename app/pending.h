#pragma once
// Actions of screens that are not built yet. The dispatch already calls each one at its
// place; until its screen lands it does nothing.
#include <cstdint>

namespace app {

}  // namespace app
