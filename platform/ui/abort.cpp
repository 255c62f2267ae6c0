#include "abort.h"

namespace kv {

// Out of line so that the type has one home and catches match across libraries.
Abort::~Abort() = default;
const char* Abort::what() const noexcept { return "Operation aborted"; }

} // namespace kv
