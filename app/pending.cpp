#include "app/pending.h"

namespace app {


}  // namespace app
