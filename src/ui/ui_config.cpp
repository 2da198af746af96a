#include "ui/ui_config.h"
