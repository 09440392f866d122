#pragma once

// A private X display for end-to-end tests: Xvfb on a free display number,
// optionally a compositing manager, a coloured root pixmap, and plain xcb
// helpers to look at the screen and to stand in for windows underneath.
// Everything started here is stopped by the destructor; every wait is bounded.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

class TXSession {
public:
    enum class TCompositor { None, Any };
    enum class TRandr { On, Off };

    TXSession() = default;
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    // Starts the server (and the compositor). On failure returns false with
    // a message naming what is missing or what went wrong. `serverOptions`
    // go to Xvfb as they are (say, "-extension MIT-SHM" to leave one out).
    bool start(QSize size, TCompositor compositor, QString* error, const QStringList& serverOptions = {});

    // Monitors of the given sizes side by side, joined by Xinerama into one
    // X screen: a nested server (Xephyr) on a private Xvfb. With RandR on,
    // RandR knows only the first monitor, as on some real servers; with it
    // off there is only Xinerama to tell them apart.
    bool startMonitors(const std::vector<QSize>& monitors, TRandr randr, TCompositor compositor, QString* error);
    // The same with each monitor where its rectangle says (Xinerama's
    // layout, the first one the primary); together they start at 0, 0.
    bool startMonitors(const std::vector<QRect>& monitors, TRandr randr, TCompositor compositor, QString* error);

    QString display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const;
    QSize size() const { return m_size; }

    // Environment for a Qt program that shall run on this display.
    QProcessEnvironment environment() const;

    // Fills the root with one colour the way desktop setters do: as its
    // background pixmap, announced through _XROOTPMAP_ID for compositors.
    bool setRootColour(QRgb colour, QString* error);

    // The same with a picture (of the screen's size) as the root pixmap.
    bool setRootImage(const QImage& image, QString* error);

    // The screen as shown (through the compositor when one runs).
    QImage grabScreen() const;
    // What the root was last filled with (null before): the desktop alone.
    const QImage& rootImage() const { return m_rootImage; }

    // An input-only window over `rect` that records button presses.
    xcb_window_t createClickRecorder(const QRect& rect);
    // Waits up to `timeoutMs` for a button press on `window`; its position.
    std::optional<QPoint> waitForButtonPress(xcb_window_t window, int timeoutMs);

    // Runs a tool on this display; its standard output, or nullopt with
    // `error` set when it is missing, fails or does not finish in time.
    std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments, QString* error,
                                      int timeoutMs = 10000) const;

    // Whether a compositing manager owns its selection on screen 0.
    bool compositorRunning() const;

private:
    bool startServer(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     QString* error);
    bool startCompositor(QString* error);
    void stopProcess(std::unique_ptr<QProcess>& process);

    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_host; // the nested server's own display
    std::unique_ptr<QProcess> m_compositor;
    xcb_connection_t* m_connection = nullptr;
    QString m_display;
    QSize m_size;
    QImage m_rootImage;
};

// The test program itself, started again on the private display to play one
// side of a test (see test_layered_window_x11.cpp); talks in lines.
class TChildProgram {
public:
    ~TChildProgram();
    bool start(const QString& scenario, const QProcessEnvironment& environment, QString* error);
    // Waits for a line starting with `prefix` that no earlier wait returned,
    // in the order they came; the rest of the line.
    std::optional<QString> waitForLine(const QString& prefix, int timeoutMs);
    // All lines so far that start with `prefix`.
    QStringList linesStartingWith(const QString& prefix);
    void send(const QByteArray& command);
    // Everything the child said, for failure messages.
    QString output();

private:
    void readAvailable();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QStringList m_lines;
    QList<bool> m_taken;
};
