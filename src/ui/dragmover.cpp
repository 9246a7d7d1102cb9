#include "ui/dragmover.h"
