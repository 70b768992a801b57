#pragma once

#include <QImage>

// The images' pixels and the settings' 0x00BBGGRR colours convert as every
// window does.
#include "qt/BgrColor.h"
