// Input-to-screen latency of a running protractor, as a user's hand feels
// it: holds mouse button 1 down on a grip (XTEST), moves the pointer 3 px at
// a time, and times each motion until the protractor window is next damaged
// (DAMAGE), that is until the server has the new pixels. Steps follow each
// other no faster than a 125 Hz mouse reports.
//
// Usage: latency_probe WINDOW base|arm CENTRE_X CENTRE_Y [SECONDS]
//        latency_probe --wait-for-compositor
//   base: grips the base 120 px left of the centre and moves right, then back;
//   arm:  grips arm B 226 px from the centre at 10 degrees and swings it
//         along its arc by 3 px per step.
// Prints "median_ms p90_ms missed steps". With SECONDS it repeats the drag
// until that time has passed (for memory figures after use).

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 150;
constexpr double kStepPx = 3.0;
constexpr double kPaceMs = 8.0;
constexpr int kTimeoutMs = 500;

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TProbe {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
    xcb_damage_damage_t damage = 0;
    uint8_t damageEvent = 0;

    void fake(uint8_t type, uint8_t detail, int x, int y)
    {
        xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    }

    // Waits for the window's next damage; false after the timeout.
    bool waitForDamage(double deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool ours = (event->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY;
                std::free(event);
                if (ours) return true;
            }
            const double left = deadline - NowMs();
            if (left <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&fd, 1, int(std::ceil(left)));
            if (xcb_connection_has_error(connection)) return false;
        }
    }

    void drain()
    {
        xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

    void pause(double ms)
    {
        const double until = NowMs() + ms;
        while (NowMs() < until)
            waitForDamage(until);
    }

    // One drag over `points` (the first is the grip); the latency of each step.
    void drag(const std::vector<std::pair<int, int>>& points, std::vector<double>& latencies, int& missed)
    {
        fake(XCB_MOTION_NOTIFY, 0, points[0].first, points[0].second);
        xcb_flush(connection);
        pause(60);
        fake(XCB_BUTTON_PRESS, 1, 0, 0);
        xcb_flush(connection);
        pause(100);
        for (size_t i = 1; i < points.size(); ++i) {
            drain();
            const double start = NowMs();
            fake(XCB_MOTION_NOTIFY, 0, points[i].first, points[i].second);
            xcb_flush(connection);
            if (waitForDamage(start + kTimeoutMs))
                latencies.push_back(NowMs() - start);
            else
                ++missed;
            const double spent = NowMs() - start;
            if (spent < kPaceMs) pause(kPaceMs - spent);
        }
        fake(XCB_BUTTON_RELEASE, 1, 0, 0);
        xcb_flush(connection);
        pause(150);
    }
};

std::vector<std::pair<int, int>> BasePath(int cx, int cy)
{
    std::vector<std::pair<int, int>> points;
    const int x0 = cx - 120;
    for (int i = 0; i <= kSteps; ++i) {
        const int offset = i <= kSteps / 2 ? i : kSteps - i;
        points.emplace_back(x0 + int(offset * kStepPx), cy);
    }
    return points;
}

std::vector<std::pair<int, int>> ArmPath(int cx, int cy)
{
    std::vector<std::pair<int, int>> points;
    const double radius = 226;
    const double first = 10 * M_PI / 180;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = first + i * kStepPx / radius;
        points.emplace_back(cx + int(std::lround(radius * std::cos(t))), cy + int(std::lround(radius * std::sin(t))));
    }
    return points;
}

// Waits up to 20 s until a compositing manager owns its selection on screen 0.
int WaitForCompositor(xcb_connection_t* connection)
{
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) return 1;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    const double end = NowMs() + 20000;
    while (NowMs() < end) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (owned) return 0;
        timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    std::fprintf(stderr, "no compositing manager came up\n");
    return 1;
}

double Quantile(std::vector<double> values, double q)
{
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--wait-for-compositor") {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const int status = xcb_connection_has_error(connection) ? 1 : WaitForCompositor(connection);
        xcb_disconnect(connection);
        return status;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WINDOW base|arm CENTRE_X CENTRE_Y [SECONDS]\n", argv[0]);
        return 2;
    }
    TProbe probe;
    probe.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const std::string what = argv[2];
    const int cx = std::atoi(argv[3]);
    const int cy = std::atoi(argv[4]);
    const double seconds = argc > 5 ? std::atof(argv[5]) : 0;

    probe.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(probe.connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    probe.root = xcb_setup_roots_iterator(xcb_get_setup(probe.connection)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(probe.connection, &xcb_damage_id);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(probe.connection, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present) {
        std::fprintf(stderr, "the server lacks DAMAGE or XTEST\n");
        return 1;
    }
    std::free(
        xcb_damage_query_version_reply(probe.connection, xcb_damage_query_version(probe.connection, 1, 1), nullptr));
    probe.damageEvent = damage->first_event;
    probe.damage = xcb_generate_id(probe.connection);
    xcb_damage_create(probe.connection, probe.damage, probe.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);

    const std::vector<std::pair<int, int>> path = what == "arm" ? ArmPath(cx, cy) : BasePath(cx, cy);
    std::vector<double> latencies;
    int missed = 0;
    const double end = NowMs() + seconds * 1e3;
    do {
        probe.drag(path, latencies, missed);
        if (what == "arm") {
            // Back to where it started, untimed, so the next round grips it again.
            std::vector<std::pair<int, int>> back(path.rbegin(), path.rend());
            std::vector<double> ignored;
            int ignoredMissed = 0;
            probe.drag(back, ignored, ignoredMissed);
        }
    } while (NowMs() < end);
    std::printf("%.3f %.3f %d %zu\n", Quantile(latencies, 0.5), Quantile(latencies, 0.9), missed,
                latencies.size() + size_t(missed));
    xcb_disconnect(probe.connection);
    return latencies.empty() ? 1 : 0;
}
