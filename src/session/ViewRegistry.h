#pragma once

// The view subscribers the session's engine and control fill the views through,
// and the messages their control panels and trace windows take.
#include "engine/PanelMessage.h"
#include "engine/TraceMessage.h"
#include "engine/ViewSubscriber.h"
