/* xdrop.c - drops one file on an X window the way a file manager does, as a
 * source of the X drag-and-drop protocol (version 5), for the end-to-end
 * tests:   xdrop WINDOW X Y PATH
 * WINDOW is the target's top-level X window, X Y the drop point on the
 * screen, PATH the file (a Unix path).  Prints "accepted" or "refused" and
 * exits with 0 when the target took the drop and said it finished, 1 when it
 * refused it, and 2 when something went wrong (no answer within the time). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>

#define PROTOCOL_VERSION 5
#define ANSWER_SECONDS 5

static Display *dpy;
static Window source, target;
static Atom a_enter, a_position, a_status, a_drop, a_leave, a_finished, a_selection, a_copy,
    a_uri_list, a_targets, a_aware;
static char uri[8192];

/* file:// and the path, its bytes outside the unreserved set and '/' as %XX,
 * then the CR LF that ends each line of the list. */
static int make_uri(const char *path)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t n = (size_t)snprintf(uri, sizeof uri, "file://");
    for (const unsigned char *p = (const unsigned char *)path; *p; p++) {
        if (n + 6 >= sizeof uri)
            return 0;
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
            strchr("/-._~", *p)) {
            uri[n++] = (char)*p;
        } else {
            uri[n++] = '%';
            uri[n++] = hex[*p >> 4];
            uri[n++] = hex[*p & 15];
        }
    }
    uri[n++] = '\r';
    uri[n++] = '\n';
    uri[n] = '\0';
    return 1;
}

static void send_to_target(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)source;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

/* The target asks for the dragged data, perhaps several times. */
static void answer_request(const XSelectionRequestEvent *r)
{
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r->requestor;
    reply.xselection.selection = r->selection;
    reply.xselection.target = r->target;
    reply.xselection.time = r->time;
    reply.xselection.property = None;
    Atom property = r->property != None ? r->property : r->target;
    if (r->target == a_uri_list) {
        XChangeProperty(dpy, r->requestor, property, a_uri_list, 8, PropModeReplace,
                        (const unsigned char *)uri, (int)strlen(uri));
        reply.xselection.property = property;
    } else if (r->target == a_targets) {
        Atom list[2] = {a_targets, a_uri_list};
        XChangeProperty(dpy, r->requestor, property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)list, 2);
        reply.xselection.property = property;
    }
    XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

/* Serves the target's requests until it sends a client message of `type`,
 * which is copied to `out`; 0 when none came in time. */
static int wait_for(Atom type, XClientMessageEvent *out)
{
    struct timeval end, now;
    gettimeofday(&end, NULL);
    end.tv_sec += ANSWER_SECONDS;
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == SelectionRequest)
                answer_request(&e.xselectionrequest);
            else if (e.type == ClientMessage && e.xclient.message_type == type) {
                *out = e.xclient;
                return 1;
            }
        }
        gettimeofday(&now, NULL);
        if (timercmp(&now, &end, >))
            return 0;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        struct timeval tick = {0, 50000};
        select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tick);
    }
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fputs("usage: xdrop WINDOW X Y PATH\n", stderr);
        return 2;
    }
    target = (Window)strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]);
    if (!make_uri(argv[4])) {
        fputs("xdrop: the path is too long\n", stderr);
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fputs("xdrop: cannot open the display\n", stderr);
        return 2;
    }
    a_enter = XInternAtom(dpy, "XdndEnter", False);
    a_position = XInternAtom(dpy, "XdndPosition", False);
    a_status = XInternAtom(dpy, "XdndStatus", False);
    a_drop = XInternAtom(dpy, "XdndDrop", False);
    a_leave = XInternAtom(dpy, "XdndLeave", False);
    a_finished = XInternAtom(dpy, "XdndFinished", False);
    a_selection = XInternAtom(dpy, "XdndSelection", False);
    a_copy = XInternAtom(dpy, "XdndActionCopy", False);
    a_uri_list = XInternAtom(dpy, "text/uri-list", False);
    a_targets = XInternAtom(dpy, "TARGETS", False);
    a_aware = XInternAtom(dpy, "XdndAware", False);

    /* The target says which versions it speaks. */
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char *data = NULL;
    if (XGetWindowProperty(dpy, target, a_aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                           &rest, &data) != Success ||
        count != 1) {
        fputs("xdrop: the window does not take drops\n", stderr);
        return 2;
    }
    long version = (long)*(Atom *)data;
    XFree(data);
    if (version > PROTOCOL_VERSION)
        version = PROTOCOL_VERSION;

    source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, a_selection, source, CurrentTime);
    if (XGetSelectionOwner(dpy, a_selection) != source) {
        fputs("xdrop: cannot own the drag selection\n", stderr);
        return 2;
    }

    XClientMessageEvent answer;
    send_to_target(a_enter, version << 24, (long)a_uri_list, None, None);
    send_to_target(a_position, 0, ((long)x << 16) | (y & 0xFFFF), CurrentTime, (long)a_copy);
    if (!wait_for(a_status, &answer)) {
        fputs("xdrop: no status from the target\n", stderr);
        return 2;
    }
    if (!(answer.data.l[1] & 1)) {
        send_to_target(a_leave, 0, 0, 0, 0);
        puts("refused");
        return 1;
    }
    send_to_target(a_drop, 0, CurrentTime, 0, 0);
    if (!wait_for(a_finished, &answer)) {
        fputs("xdrop: the target did not finish the drop\n", stderr);
        return 2;
    }
    puts("accepted");
    XCloseDisplay(dpy);
    return 0;
}
