#pragma once
#include <exception>

namespace kv {

// The silent abort: drops the user action in progress and shows nothing.
class Abort : public std::exception {
public:
    Abort() = default;
    ~Abort() override;
    const char* what() const noexcept override;
};

} // namespace kv
