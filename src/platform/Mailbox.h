#pragma once

namespace ondrix {

// Where messages of type M are posted: each receiver has a mailbox for the
// messages it takes (a std::variant of small structs, or a single struct).
// Posting never blocks on the receiver and returns false only when the
// receiver is gone.
template <class M>
class Mailbox {
  public:
    using MessageType = M;

    virtual ~Mailbox() = default;
    virtual bool Post(M message) = 0;
};

}  // namespace ondrix
