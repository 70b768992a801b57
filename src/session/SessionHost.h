#pragma once

// What a session's engine asks of the program that holds it.
#include "engine/EngineHost.h"
