/* xcursor.c - prints the X server's current cursor image, for the end-to-end
 * tests (screenshots do not show the cursor):
 *   WIDTHxHEIGHT hot=X,Y hash=FNV-1a of the pixels */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    XFixesCursorImage *c = XFixesGetCursorImage(d);
    if (!c)
        return 3;
    unsigned long long h = 1469598103934665603ULL;
    for (int i = 0; i < c->width * c->height; i++) {
        h ^= (unsigned)c->pixels[i];
        h *= 1099511628211ULL;
    }
    printf("%dx%d hot=%d,%d hash=%016llx\n", c->width, c->height, c->xhot, c->yhot, h);
    XFree(c);
    XCloseDisplay(d);
    return 0;
}
