#include "platform/tq_win_file.h"
