// no_crt.c compiled as C++: the header's C++ side, its routines linked
// under their C names from C++.
#include "no_crt.c"
