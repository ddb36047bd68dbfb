#pragma once

#include <stdexcept>

namespace Saves {

// A save file could not be written or deleted. The stores do not catch it: it reaches the caller of the
// operation that saved, and the change stays in memory.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parameterless Update() of a store, which no store implements.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace Saves
