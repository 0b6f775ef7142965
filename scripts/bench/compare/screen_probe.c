// Watches the X screen for the terminal benchmark, so latencies end where a user sees them: at the first
// changed pixel. Times are CLOCK_REALTIME microseconds, so the caller can relate them to its own clock.
//   screen_probe wait present|absent R G B TIMEOUT_MS   -> "<us>" once a pixel near the colour is (not) on
//   screen screen_probe find R G B                             -> "x y w h", the box around the pixels near
//   the colour screen_probe keys X Y W H COUNT GAP_MS KEYSYM       -> per press "<sent us> <latency us>"
//   (region changed) screen_probe interrupt R G B TIMEOUT_MS             -> "<sent us> <latency us>" from
//   Ctrl+C to the colour
// A latency of -1 means nothing came before the time-out. Exit status 2 on bad usage or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { kTolerance = 48 };

typedef struct {
  Display* display;
  Window root;
  XImage* image;
  XShmSegmentInfo shm;
  int x, y;
} Grabber;

static int64_t now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static void sleep_us(long us) {
  struct timespec ts = {us / 1000000, (us % 1000000) * 1000};
  nanosleep(&ts, NULL);
}

static void open_grabber(Grabber* g, Display* display, int x, int y, int w, int h) {
  g->display = display;
  g->root = DefaultRootWindow(display);
  g->x = x;
  g->y = y;
  int screen = DefaultScreen(display);
  g->image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                             NULL, &g->shm, w, h);
  g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->image->bytes_per_line * h, IPC_CREAT | 0600);
  g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
  g->shm.readOnly = False;
  XShmAttach(display, &g->shm);
  XSync(display, False);
  shmctl(g->shm.shmid, IPC_RMID, NULL);  // freed once both sides detach
}

static void grab(Grabber* g) { XShmGetImage(g->display, g->root, g->image, g->x, g->y, AllPlanes); }

static size_t image_bytes(const Grabber* g) { return (size_t)g->image->bytes_per_line * g->image->height; }

static int near(uint32_t pixel, const int rgb[3]) {
  int channels[3] = {(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff};
  for (int i = 0; i < 3; i++)
    if (abs(channels[i] - rgb[i]) > kTolerance) return 0;
  return 1;
}

// The box around the pixels near the colour, in root coordinates; returns 0 when there is none.
static int find_colour(const Grabber* g, const int rgb[3], int box[4]) {
  int x0 = g->image->width, y0 = g->image->height, x1 = -1, y1 = -1;
  for (int y = 0; y < g->image->height; y++) {
    const uint32_t* row = (const uint32_t*)(g->image->data + (size_t)y * g->image->bytes_per_line);
    for (int x = 0; x < g->image->width; x++) {
      if (!near(row[x], rgb)) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  if (x1 < 0) return 0;
  box[0] = g->x + x0;
  box[1] = g->y + y0;
  box[2] = x1 - x0 + 1;
  box[3] = y1 - y0 + 1;
  return 1;
}

// Polls the whole screen until the colour is there (want = 1) or gone (want = 0); the time, or -1.
static int64_t wait_colour(Grabber* g, const int rgb[3], int want, int64_t deadline_us) {
  int box[4];
  while (now_us() < deadline_us) {
    grab(g);
    if (find_colour(g, rgb, box) == want) return now_us();
    sleep_us(2000);
  }
  return -1;
}

static void send_key(Display* display, KeyCode code, Bool press) {
  XTestFakeKeyEvent(display, code, press, CurrentTime);
  XSync(display, False);
}

static void parse_rgb(char** argv, int rgb[3]) {
  for (int i = 0; i < 3; i++) rgb[i] = atoi(argv[i]);
}

static int cmd_wait(Grabber* screen, int argc, char** argv) {
  if (argc != 7) return 2;
  int rgb[3];
  parse_rgb(argv + 3, rgb);
  int want = strcmp(argv[2], "present") == 0;
  printf("%lld\n", (long long)wait_colour(screen, rgb, want, now_us() + atoll(argv[6]) * 1000));
  return 0;
}

static int cmd_find(Grabber* screen, int argc, char** argv) {
  if (argc != 5) return 2;
  int rgb[3], box[4];
  parse_rgb(argv + 2, rgb);
  grab(screen);
  if (find_colour(screen, rgb, box))
    printf("%d %d %d %d\n", box[0], box[1], box[2], box[3]);
  else
    printf("none\n");
  return 0;
}

static int cmd_keys(Display* display, int argc, char** argv) {
  if (argc != 9) return 2;
  Grabber region;
  open_grabber(&region, display, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  int count = atoi(argv[6]);
  long gap_us = atol(argv[7]) * 1000;
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[8]));
  if (!code) return 2;
  size_t bytes = image_bytes(&region);
  char* before = malloc(bytes);
  for (int i = 0; i < count; i++) {
    grab(&region);
    memcpy(before, region.image->data, bytes);
    int64_t sent = now_us();
    send_key(display, code, True);
    send_key(display, code, False);
    int64_t latency = -1;
    while (now_us() - sent < 3000000) {
      grab(&region);
      if (memcmp(before, region.image->data, bytes) != 0) {
        latency = now_us() - sent;
        break;
      }
      sleep_us(1000);
    }
    printf("%lld %lld\n", (long long)sent, (long long)latency);
    fflush(stdout);
    sleep_us(gap_us);
  }
  free(before);
  return 0;
}

static int cmd_interrupt(Display* display, Grabber* screen, int argc, char** argv) {
  if (argc != 6) return 2;
  int rgb[3];
  parse_rgb(argv + 2, rgb);
  int64_t deadline = now_us() + atoll(argv[5]) * 1000;
  // An old prompt still on screen would end the wait at once.
  if (wait_colour(screen, rgb, 0, deadline) < 0) {
    printf("-1 -1\n");
    return 0;
  }
  KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  KeyCode c = XKeysymToKeycode(display, XK_c);
  send_key(display, control, True);
  int64_t sent = now_us();
  send_key(display, c, True);
  send_key(display, c, False);
  send_key(display, control, False);
  int64_t seen = wait_colour(screen, rgb, 1, deadline);
  printf("%lld %lld\n", (long long)sent, (long long)(seen < 0 ? -1 : seen - sent));
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  if (strcmp(argv[1], "keys") == 0) return cmd_keys(display, argc, argv);
  Grabber screen;
  open_grabber(&screen, display, 0, 0, DisplayWidth(display, DefaultScreen(display)),
               DisplayHeight(display, DefaultScreen(display)));
  if (strcmp(argv[1], "wait") == 0) return cmd_wait(&screen, argc, argv);
  if (strcmp(argv[1], "find") == 0) return cmd_find(&screen, argc, argv);
  if (strcmp(argv[1], "interrupt") == 0) return cmd_interrupt(display, &screen, argc, argv);
  return 2;
}
