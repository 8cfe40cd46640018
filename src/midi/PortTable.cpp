#include "midi/PortTable.h"

namespace trelvo {

PortTable::PortTable() = default;

}  // namespace trelvo
