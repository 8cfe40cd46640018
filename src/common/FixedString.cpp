#include "common/FixedString.h"

namespace trelvo {

// The two field sizes in use are compiled once here rather than in every file.
template class FixedString<128>;
template class FixedString<1024>;

}  // namespace trelvo
