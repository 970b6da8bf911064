/* Times a program's window from outside, as the X server sees it.
 *
 *   xwatch start TITLE -- PROGRAM ARGS...
 *       prints "map=MS paint=MS rss=KB paints=N": from exec to the window titled TITLE being mapped,
 *       to its last paint (the last damage before a second of quiet), its resident memory then, and
 *       how many times it was drawn on. The program finds the time of its exec, on the monotonic
 *       clock in milliseconds, in TARNWELL_BENCH_EXEC_MS.
 *   xwatch preview TITLE [-p X Y]... X Y -- PROGRAM ARGS...
 *       waits for the window as above, clicks at each -p point (window coordinates), then times
 *       the click at X Y until the next top-level window is mapped: prints "preview=MS".
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display *dpy;
static int damage_event;
static int paints; /* damage reports on the window watched */

/* Windows come and go while we look at them; an error about one that is gone is no matter. */
static int ignore_errors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int next_event(XEvent *e, double timeout_ms)
{
    const double until = now_ms() + timeout_ms;
    XFlush(dpy);
    while (!XPending(dpy)) {
        const double left = until - now_ms();
        if (left <= 0)
            return 0;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        struct timeval tv = { (time_t)(left / 1000), (suseconds_t)((long)left % 1000 * 1000) };
        if (select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv) == 0 && !XPending(dpy))
            return 0;
    }
    XNextEvent(dpy, e);
    return 1;
}

static int has_title(Window w, const char *title)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False), net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    int same = 0;
    if (XGetWindowProperty(dpy, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success
        && data) {
        same = strcmp((char *)data, title) == 0;
        XFree(data);
        return same;
    }
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

static long rss_kb(pid_t pid)
{
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    fclose(f);
    return kb;
}

static void click(Window w, int x, int y)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

/* Lets events pass until nothing has been drawn for quiet_ms; gives the time of the last damage. */
static double settle(Window w, double last, double quiet_ms)
{
    XEvent e;
    while (next_event(&e, quiet_ms))
        if (e.type == damage_event + XDamageNotify) {
            XDamageNotifyEvent *d = (XDamageNotifyEvent *)&e;
            XDamageSubtract(dpy, d->damage, None, None);
            if (d->drawable == w) {
                last = now_ms();
                ++paints;
            }
        }
    return last;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: xwatch start|preview TITLE ... -- PROGRAM ARGS...\n");
        return 2;
    }
    const int preview = strcmp(argv[1], "preview") == 0;
    const char *title = argv[2];
    int points[16][2], npoints = 0, i = 3;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "-p") == 0)
            ++i;
        if (i + 1 < argc && npoints < 16) {
            points[npoints][0] = atoi(argv[i]);
            points[npoints][1] = atoi(argv[i + 1]);
            ++npoints;
            ++i;
        }
    }
    if (i >= argc - 1 || (preview && npoints < 1)) {
        fprintf(stderr, "xwatch: nothing to run\n");
        return 2;
    }
    char **program = argv + i + 1;

    dpy = XOpenDisplay(NULL);
    int damage_error;
    if (!dpy || !XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
        fprintf(stderr, "xwatch: no display with the DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = now_ms();
    char exec_ms[32];
    snprintf(exec_ms, sizeof exec_ms, "%.3f", start);
    setenv("TARNWELL_BENCH_EXEC_MS", exec_ms, 1);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(program[0], program);
        _exit(127);
    }

    Window w = None;
    double mapped = 0;
    Window shown[64];
    double shown_at[64];
    int nshown = 0;
    XEvent e;
    while (w == None) {
        if (!next_event(&e, 20000)) {
            fprintf(stderr, "xwatch: no window titled '%s'\n", title);
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
            return 1;
        }
        if (e.type == CreateNotify) { /* watch drawing and naming from the moment the window exists */
            XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportNonEmpty);
            XSelectInput(dpy, e.xcreatewindow.window, PropertyChangeMask);
        } else if (e.type == MapNotify) {
            if (has_title(e.xmap.window, title)) {
                mapped = now_ms();
                w = e.xmap.window;
            } else if (nshown < 64) { /* some toolkits name the window only after mapping it */
                shown[nshown] = e.xmap.window;
                shown_at[nshown++] = now_ms();
            }
        } else if (e.type == PropertyNotify) {
            for (int k = 0; k < nshown; ++k)
                if (shown[k] == e.xproperty.window && has_title(shown[k], title)) {
                    mapped = shown_at[k];
                    w = shown[k];
                }
        } else if (e.type == damage_event + XDamageNotify)
            XDamageSubtract(dpy, ((XDamageNotifyEvent *)&e)->damage, None, None);
    }
    const double painted = settle(w, mapped, 1000);

    int status = 0;
    if (!preview) {
        printf("map=%.1f paint=%.1f rss=%ld paints=%d\n", mapped - start, painted - start, rss_kb(pid), paints);
    } else {
        for (int p = 0; p + 1 < npoints; ++p) {
            click(w, points[p][0], points[p][1]);
            settle(w, 0, 300);
        }
        const double clicked = now_ms();
        click(w, points[npoints - 1][0], points[npoints - 1][1]);
        double shown = 0;
        while (!shown && next_event(&e, 10000)) {
            if (e.type == CreateNotify)
                XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportNonEmpty);
            else if (e.type == MapNotify && e.xmap.window != w)
                shown = now_ms();
            else if (e.type == damage_event + XDamageNotify)
                XDamageSubtract(dpy, ((XDamageNotifyEvent *)&e)->damage, None, None);
        }
        if (shown)
            printf("preview=%.1f\n", shown - clicked);
        else {
            fprintf(stderr, "xwatch: no window appeared after the click\n");
            status = 1;
        }
    }
    fflush(stdout);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(dpy);
    return status;
}
