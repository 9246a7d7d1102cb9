#include "ui/shapedwindow.h"
