#pragma once

// Stops an event handler without an error report: the user chose not to go
// on, and there is nothing to tell them.

#include <exception>

class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
