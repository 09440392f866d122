// The floor's work reached through the toolkit: a desktop-sized translucent
// Qt window that, on each pointer motion Qt delivers to it, pushes one
// 512×512 picture through MIT-SHM at the pointer and does nothing else. Set
// beside bench/floor_client it shows what Qt's X11 input path (its event
// reader thread, then the main thread's delivery to a widget) costs before
// a program does any work of its own.
//
// Usage: toolkit_floor_client   (runs until killed; its window is named "toolkit floor")

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr int kSide = 512;

class TFloorWindow final : public QWidget {
public:
    TFloorWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QStringLiteral("toolkit floor"));
    }

    bool Attach()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection) return false;
        m_window = xcb_window_t(winId());
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, m_window, 0, nullptr);
        const int id = shmget(IPC_PRIVATE, size_t(kSide) * kSide * 4, IPC_CREAT | 0600);
        if (id < 0) return false;
        auto* pixels = static_cast<uint32_t*>(shmat(id, nullptr, 0));
        shmctl(id, IPC_RMID, nullptr);
        if (pixels == reinterpret_cast<uint32_t*>(-1)) return false;
        for (size_t i = 0; i < size_t(kSide) * kSide; ++i)
            pixels[i] = 0x80402010u; // premultiplied, half transparent
        m_segment = xcb_generate_id(m_connection);
        xcb_shm_attach(m_connection, m_segment, uint32_t(id), 0);
        xcb_flush(m_connection);
        return true;
    }

protected:
    // Nothing of Qt's own painting: the pixels are the pushed ones alone.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) return true;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { }
    void mousePressEvent(QMouseEvent*) override { }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_segment) return;
        const QPoint at = event->position().toPoint();
        xcb_shm_put_image(m_connection, m_window, m_gc, kSide, kSide, 0, 0, kSide, kSide,
                          int16_t(at.x() - kSide / 2), int16_t(at.y() - kSide / 2), 32, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          0, m_segment, 0);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_shm_seg_t m_segment = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TFloorWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    if (!window.Attach()) {
        std::fprintf(stderr, "toolkit_floor_client: needs an X server with MIT-SHM\n");
        return 1;
    }
    return app.exec();
}
