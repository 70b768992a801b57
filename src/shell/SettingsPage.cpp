#include "shell/SettingsPage.h"
