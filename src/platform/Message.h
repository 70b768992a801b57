#pragma once

#include <cstdint>

namespace ondrix {

// Messages between windows and threads. The numbers are the program's own
// (user messages from 1024 on) and are kept stable: tests and logs name them.
enum MessageId : int {
    kMsgChannelCounts = 1025,  // wParam pins, lParam extras
    kMsgSelection = 1026,      // wParam slot or -1, lParam grid
    kMsgCloseView = 1027,      // lParam trace window
    kMsgViewActivated = 1028,  // wParam 1 from panel / 0 from window, lParam trace window
    kMsgNewData = 1034,        // wParam values per data channel, lParam channel list; 0/0 at stop
    kMsgTest = 1044,
    kMsgCaption = 1045,        // wParam 1 active / 0 inactive, lParam 0 = also tell the frame
    kMsgRate = 1046,           // wParam data output rate, lParam window length in s
    kMsgDisplayFilter = 1047,  // wParam 0 low-pass, 1 high-pass
    kMsgRefresh = 1049,
    kMsgNewBatch = 1050,       // to the recording thread; as kMsgNewData
    kMsgRefreshPeriod = 1051,  // wParam period in ms
    kMsgZero = 1052,
    kMsgScroll = 1053,      // wParam 0 or 1
    kMsgSnapSetup = 1054,   // wParam recording-file object, lParam settings copy
    kMsgRecordDone = 1055,  // wParam record slot, lParam record number (-1 = not written)
    kMsgGoToRecord = 1056,  // wParam record number (1-based)
    kMsgStopRefresh = 1057,
    kMsgQuit = 0x0012,  // ends a message thread; the recording thread gets wParam 15
};

struct Message {
    int id = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Where messages are posted. Posting never blocks on the receiver and
// returns false only when the receiver is gone.
class Mailbox {
  public:
    virtual ~Mailbox() = default;
    virtual bool Post(const Message& message) = 0;
};

}  // namespace ondrix
