// The least any client can do for a drag, as the floor the protractor's
// latency is held against: a desktop-sized ARGB window that, on each pointer
// motion, pushes one 512×512 picture through MIT-SHM at the pointer and does
// nothing else. No toolkit, no compositing of its own, no title updates.
//
// Usage: floor_client   (runs until killed; its window is named "floor")

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSide = 512;

xcb_visualid_t ArgbVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
    }
    return 0;
}

} // namespace

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_visualid_t visual = ArgbVisual(screen);
    if (!visual) {
        std::fprintf(stderr, "no 32-bit visual\n");
        return 1;
    }
    const xcb_colormap_t colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0, 0, 1, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS, colormap};
    xcb_create_window(c, 32, window, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                          XCB_CW_COLORMAP,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "floor");
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);

    const size_t bytes = size_t(kSide) * kSide * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    auto* pixels = static_cast<uint32_t*>(shmat(id, nullptr, 0));
    shmctl(id, IPC_RMID, nullptr);
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i)
        pixels[i] = 0x80402010u; // premultiplied, half transparent
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_shm_attach(c, segment, uint32_t(id), 0);
    xcb_map_window(c, window);
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
            const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            xcb_shm_put_image(c, window, gc, kSide, kSide, 0, 0, kSide, kSide, int16_t(motion->event_x - kSide / 2),
                              int16_t(motion->event_y - kSide / 2), 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
            xcb_flush(c);
        }
        std::free(event);
    }
    return 0;
}
