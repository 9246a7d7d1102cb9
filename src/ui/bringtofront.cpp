#include "ui/bringtofront.h"
