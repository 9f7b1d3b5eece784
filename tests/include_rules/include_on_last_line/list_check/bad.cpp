// The last line has no line break.
#include "shell/w_main.h"