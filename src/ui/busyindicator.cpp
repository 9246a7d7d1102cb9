#include "ui/busyindicator.h"
