#pragma once

#include <stdexcept>
#include <string>

namespace ondrix {

// A multi-step operation throws the text of its failure at the point where it
// fails and catches it at its top, where the text is shown to the operator.
class ErrorText : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace ondrix
