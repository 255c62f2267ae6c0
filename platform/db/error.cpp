#include "error.h"

namespace kv {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

} // namespace kv
