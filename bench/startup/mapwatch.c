/* Starts a program and reports how long it took until its first top-level
 * window was mapped by the window manager, and its resident memory then.
 *
 *   mapwatch PROGRAM [ARGS...]
 *
 * Prints "seconds rss_kb libraries cpu_ms" on one line and ends the program. Top-level
 * windows of the program are found by _NET_WM_PID when the window manager
 * reparents them into a frame; the frame's MapNotify is the moment the window
 * shows. Windows less than 100 pixels high (a small floating window that may
 * come first) do not count: the measure is the main window. */
#include <xcb/xcb.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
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

/* Processor time the process has used so far, all threads, in milliseconds. */
static long cpu_ms(pid_t pid)
{
    char path[64], buffer[2048];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    char *after = strrchr(buffer, ')');
    unsigned long utime = 0, stime = 0;
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (long)((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

static long window_pid(xcb_connection_t *c, xcb_window_t w, xcb_atom_t pid_atom)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pid_atom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    long pid = -1;
    if (r && xcb_get_property_value_length(r) == 4)
        pid = *(uint32_t *)xcb_get_property_value(r);
    free(r);
    return pid;
}

static int window_height(xcb_connection_t *c, xcb_window_t w)
{
    xcb_get_geometry_reply_t *r = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    int height = r ? r->height : 0;
    free(r);
    return height;
}

/* Shared libraries mapped into the process: each distinct ".so" path once. */
static int library_count(pid_t pid)
{
    char path[64], line[1024];
    static char seen[512][256];
    int count = 0;
    snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f)) {
        char *name = strchr(line, '/');
        if (!name || !strstr(name, ".so"))
            continue;
        name[strcspn(name, "\n")] = 0;
        int known = 0;
        for (int i = 0; i < count && !known; ++i)
            known = strncmp(seen[i], name, 255) == 0;
        if (!known && count < 512)
            snprintf(seen[count++], 256, "%s", name);
    }
    fclose(f);
    return count;
}

#define MAX_FRAMES 64

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: mapwatch PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "mapwatch: no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_atom_t pid_atom = atom(c, "_NET_WM_PID");
    xcb_flush(c);

    const double start = now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    xcb_window_t frames[MAX_FRAMES];
    int frame_count = 0;
    xcb_generic_event_t *event;
    double shown = -1;
    while (shown < 0 && (event = xcb_wait_for_event(c))) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY) {
            xcb_reparent_notify_event_t *e = (xcb_reparent_notify_event_t *)event;
            if (frame_count < MAX_FRAMES && window_pid(c, e->window, pid_atom) == child &&
                window_height(c, e->window) >= 100)
                frames[frame_count++] = e->parent;
        } else if (type == XCB_MAP_NOTIFY) {
            xcb_map_notify_event_t *e = (xcb_map_notify_event_t *)event;
            for (int i = 0; i < frame_count; ++i)
                if (frames[i] == e->window)
                    shown = now() - start;
        }
        free(event);
    }
    const long rss = rss_kb(child);
    const long cpu = cpu_ms(child);
    const int libraries = library_count(child);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    xcb_disconnect(c);
    if (shown < 0)
        return 1;
    printf("%.4f %ld %d %ld\n", shown, rss, libraries, cpu);
    return 0;
}
