// fatal.cpp - the fatal path of a menu command: a message box, then exit -1.
#include "fatal.h"

#include "texts.h"

void fatal_error(plat_window owner, const char *caption)
{
    plat_message_box(owner, TEXT_ERROR_RU, caption);
    plat_exit(FATAL_EXIT_STATUS);
}
