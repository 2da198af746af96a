#include "ui/main_panel.h"

REGISTER_UI_PANEL(MainPanel);
