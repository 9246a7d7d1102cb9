#include "ui/statustip.h"
