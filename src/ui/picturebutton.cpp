#include "ui/picturebutton.h"
