/*
 * Runs X servers as child processes for end-to-end tests and talks to them over one xcb
 * connection. start launches Xvfb; startMonitors first starts an Xvfb host and then a nested
 * Xephyr on it. Both go through startServer, which picks a display number, waits for the socket,
 * and stores the connection and display name that every later helper uses. Once connected, a
 * compositor may be started, the root background set, the screen read back, clicks recorded and
 * tools run with environment(). TChildProgram reruns this test executable as a child and exchanges
 * newline-terminated lines with it.
 */
#include "XSession.h"

#include "platform/Compositor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace {

// Builds the error text for a program absent from PATH and names the package to install; runTool
// passes the program as its own package name.
QString Missing(const QString& program, const QString& package)
{
    return QStringLiteral("%1 not found on PATH; install the Debian package %2").arg(program, package);
}

// A number counts as free only when neither the socket under /tmp/.X11-unix nor the lock file in
// /tmp exists. This is only a hint: if the server still cannot use the number, startServer moves
// on to the next one.
bool DisplayNumberLooksFree(int number)
{
    return !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
        && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number));
}

} // namespace

// Disconnects first, then stops the compositor, then the server it runs on, and last the host Xvfb
// that a nested server draws into. Each stop does nothing for a process that was never started.
TXSession::~TXSession()
{
    if (m_connection) xcb_disconnect(m_connection);
    stopProcess(m_compositor);
    stopProcess(m_server);
    stopProcess(m_host);
}

// Asks the process to end and gives it 3 s, then kills it and waits up to 3 s more. Resetting the
// pointer makes a second call do nothing, which lets the start helpers retry with a fresh
// QProcess.
void TXSession::stopProcess(std::unique_ptr<QProcess>& process)
{
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

bool TXSession::start(QSize size, TCompositor compositor, QString* error, const QStringList& serverOptions)
{
    // Fails before any state changes when Xvfb is not on PATH.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *error = Missing(QStringLiteral("Xvfb"), QStringLiteral("xvfb"));
        return false;
    }
    // For startMonitors this is the size of the union of all monitors.
    m_size = size;
    // Screen 0 gets depth 24; for example, 1280x720 becomes "1280x720x24". serverOptions follow
    // and so come after the screen option.
    const QStringList arguments = QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())}
        + serverOptions;
    if (!startServer(xvfb, arguments, QProcessEnvironment::systemEnvironment(), error)) return false;
    // A compositor starts only for TCompositor::Any and only after the connection exists, since
    // startCompositor polls through it.
    if (compositor == TCompositor::Any && !startCompositor(error)) return false;
    return true;
}

bool TXSession::startMonitors(const std::vector<QSize>& monitors, TRandr randr, TCompositor compositor, QString* error)
{
    // Lays monitors out left to right with their tops at 0. Sizes 800x600 and 1024x768 become 0,0
    // 800x600 and 800,0 1024x768.
    std::vector<QRect> sideBySide;
    int left = 0;
    for (const QSize& monitor : monitors) {
        sideBySide.emplace_back(QPoint(left, 0), monitor);
        left += monitor.width();
    }
    return startMonitors(sideBySide, randr, compositor, error);
}

bool TXSession::startMonitors(const std::vector<QRect>& monitors, TRandr randr, TCompositor compositor, QString* error)
{
    const QString xephyr = QStandardPaths::findExecutable(QStringLiteral("Xephyr"));
    if (xephyr.isEmpty()) {
        *error = Missing(QStringLiteral("Xephyr"), QStringLiteral("xserver-xephyr"));
        return false;
    }
    // The bounding rectangle sizes the host Xvfb; for the example above it is 1824x768.
    QRect all;
    for (const QRect& monitor : monitors)
        all |= monitor;
    // The nested server shows each monitor as a window of the host.
    if (!start(all.size(), TCompositor::None, error)) return false;
    // The host Xvfb is moved aside so startServer can fill m_server with the nested server. Its
    // connection is dropped because later helpers must talk to the nested display. m_display still
    // names the host here, and hostEnvironment hands it to Xephyr as DISPLAY.
    m_host = std::move(m_server);
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    QProcessEnvironment hostEnvironment = QProcessEnvironment::systemEnvironment();
    hostEnvironment.insert(QStringLiteral("DISPLAY"), m_display);
    // -ac turns off access control on the nested server; with TRandr::Off the RANDR extension is
    // left out.
    QStringList arguments{QStringLiteral("+xinerama"), QStringLiteral("-ac")};
    if (randr == TRandr::Off) arguments << QStringLiteral("-extension") << QStringLiteral("RANDR");
    // Each monitor becomes an -origin x,y and -screen WxH pair, in the order given.
    for (const QRect& monitor : monitors)
        arguments << QStringLiteral("-origin") << QStringLiteral("%1,%2").arg(monitor.x()).arg(monitor.y())
                  << QStringLiteral("-screen") << QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height());
    // startServer begins at the same number again, and that number now looks taken, so it is
    // skipped. A host on :135 puts the nested server on :136.
    if (!startServer(xephyr, arguments, hostEnvironment, error)) return false;
    if (compositor == TCompositor::Any && !startCompositor(error)) return false;
    return true;
}

bool TXSession::startServer(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment, QString* error)
{
    // Only the file name of the program appears in error messages.
    const QString name = QFileInfo(program).fileName();
    // Tests of this program may run side by side: start at a number that
    // depends on the process and move on when the server finds it taken.
    int number = 90 + int(QCoreApplication::applicationPid() % 60);
    // Holds only the latest failure. It stays empty if every number was skipped, which yields the
    // "no free X display number" message.
    QString lastError;
    // Twelve consecutive numbers are tried, and skipped ones count as tries. A pid of 12345 gives
    // 90 + 45 = 135, so :135 through :146 are tried.
    for (int attempt = 0; attempt < 12; ++attempt, ++number) {
        if (!DisplayNumberLooksFree(number)) continue;
        const QString display = QStringLiteral(":%1").arg(number);
        // Each attempt uses a fresh QProcess. Merged channels let readAll put the server's own
        // messages into the error text.
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        m_server->setProcessEnvironment(environment);
        // The display comes first, then the caller's arguments, then -nolisten tcp (local socket
        // only) and -noreset (the server is not reset when its last client leaves).
        m_server->start(
            program,
            QStringList{display} + arguments
                + QStringList{QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server->waitForStarted(5000)) {
            lastError = QStringLiteral("%1 did not start: %2").arg(name, m_server->errorString());
            stopProcess(m_server);
            continue;
        }
        // Allows up to 10 s for the server to come up, polled every 50 ms; the wait ends early if
        // the server exits.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_server->state() == QProcess::Running) {
            // The socket existing is not enough; a connection must also succeed. A failed
            // connection is closed and retried on the next round.
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
                if (!xcb_connection_has_error(connection)) {
                    m_connection = connection;
                    m_display = display;
                    return true;
                }
                xcb_disconnect(connection);
            }
            // Serves as a 50 ms sleep that returns early if the server dies, which then ends the
            // loop.
            m_server->waitForFinished(50);
        }
        // The server's merged output goes into the message so the cause is visible.
        lastError = QStringLiteral("%1 on %2 did not come up: %3")
                        .arg(name, display, QString::fromLocal8Bit(m_server->readAll()).trimmed());
        stopProcess(m_server);
    }
    *error = lastError.isEmpty() ? QStringLiteral("no free X display number found") : lastError;
    return false;
}

bool TXSession::compositorRunning() const
{
    // Delegates to CompositorPresent for screen 0 over the session's connection, so a server must
    // already be running.
    return CompositorPresent(m_connection, 0);
}

bool TXSession::startCompositor(QString* error)
{
    // picom first, the small one as a stand-in; each gets a few tries since a
    // compositor that starts while the server is still settling may give up.
    const struct {
        QString program;
        QStringList arguments;
    } candidates[] = {
        {QStringLiteral("picom"),
         {QStringLiteral("--config"), QStringLiteral("/dev/null"), QStringLiteral("--backend"),
          QStringLiteral("xrender")}},
        {QStringLiteral("xcompmgr"), {}},
    };
    // problems gathers one entry of output per failed attempt. anyFound tells "none installed"
    // apart from "none came up".
    QString problems;
    bool anyFound = false;
    // Candidates are tried in order and a missing one is skipped. picom gets all three tries
    // before xcompmgr is tried.
    for (const auto& candidate : candidates) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        if (path.isEmpty()) continue;
        anyFound = true;
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_compositor = std::make_unique<QProcess>();
            m_compositor->setProcessChannelMode(QProcess::MergedChannels);
            // environment() points the compositor at this session's display.
            m_compositor->setProcessEnvironment(environment());
            m_compositor->start(path, candidate.arguments);
            if (m_compositor->waitForStarted(5000)) {
                const QDeadlineTimer deadline(10000);
                // Polls the compositor selection every 50 ms for up to 10 s; a compositor that
                // exits ends the attempt early.
                while (!deadline.hasExpired() && m_compositor->state() == QProcess::Running) {
                    if (compositorRunning()) {
                        // Let it paint the first frame before anyone looks.
                        QThread::msleep(300);
                        return true;
                    }
                    m_compositor->waitForFinished(50);
                }
            }
            // Reached on a failed start, a timeout or an exit. The output is recorded and the
            // process stopped before the next try.
            problems += QStringLiteral("%1: %2\n")
                            .arg(candidate.program, QString::fromLocal8Bit(m_compositor->readAll()).trimmed());
            stopProcess(m_compositor);
        }
    }
    *error = anyFound ? QStringLiteral("no compositing manager came up:\n") + problems
                      : Missing(QStringLiteral("picom"), QStringLiteral("picom (or xcompmgr)"));
    return false;
}

xcb_window_t TXSession::root() const
{
    // The root of the first screen; requires a live connection.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

QProcessEnvironment TXSession::environment() const
{
    // Starts from the system environment and points DISPLAY here. Forcing the xcb platform makes
    // Qt use X, and turning scaling off keeps positions in device pixels. XAUTHORITY and
    // WAYLAND_DISPLAY are removed so neither reaches the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool TXSession::setRootColour(QRgb colour, QString* error)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Builds a screen-sized RGB32 image, so setRootImage has nothing to rescale.
    QImage image(screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32);
    image.fill(colour);
    return setRootImage(image, error);
}

bool TXSession::setRootImage(const QImage& picture, QString* error)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // The pixmap has the root's depth and the screen's size. The GC is created on it only for
    // xcb_put_image and is freed afterwards.
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                      screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
    // A 24-bit TrueColor pixel is 0x00RRGGBB, 32 bits wide; a few rows per
    // request keep each under the core protocol's size limit.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32)
                             .scaled(screen->width_in_pixels, screen->height_in_pixels);
    // Bytes per row are width times 4: width 1024 gives 4096 bytes, and 200000 / 4096 = 48 rows
    // per request. A very wide screen still sends at least one row.
    const int rowsPerRequest = std::max(1, 200000 / (image.width() * 4));
    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        // The last chunk may be shorter: 768 rows give 16 full chunks of 48, while 770 would end
        // with a chunk of 2.
        const int rows = std::min(rowsPerRequest, image.height() - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows), 0,
                      int16_t(y), 0, screen->root_depth, uint32_t(rows * image.bytesPerLine()), image.constScanLine(y));
    }
    xcb_free_gc(m_connection, gc);

    // Only this request is checked; its error is collected after the properties and the clear have
    // been queued.
    const xcb_void_cookie_t setBackground = xcb_change_window_attributes_checked(m_connection, screen->root,
                                                                                 XCB_CW_BACK_PIXMAP, &pixmap);
    // Both root properties name the same pixmap and replace any earlier value.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const xcb_atom_t atom = InternAtom(m_connection, name);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    }
    // A width and height of 0 reach to the window's edges, so the whole root is repainted with the
    // new background.
    xcb_clear_area(m_connection, 0, screen->root, 0, 0, 0, 0);
    // The pixmap lives as long as this connection, which is the session's.
    if (xcb_generic_error_t* failure = xcb_request_check(m_connection, setBackground)) {
        *error = QStringLiteral("setting the root pixmap failed, X error %1").arg(failure->error_code);
        std::free(failure);
        return false;
    }
    // Stores the converted, scaled image, which matches what the root now shows.
    m_rootImage = image;
    return true;
}

QImage TXSession::grabScreen() const
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Reads the whole root in Z format with all planes (~0u); a failed request returns a null
    // image.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection,
                                                       xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                     screen->root, 0, 0, screen->width_in_pixels,
                                                                     screen->height_in_pixels, ~0u),
                                                       nullptr);
    if (!reply) return {};
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    QImage image;
    // Only depth 24 with exactly 4 bytes per pixel is accepted. A 640x480 screen must return
    // 1228800 bytes, otherwise the image stays null.
    if (reply->depth == 24 && xcb_get_image_data_length(reply) == width * height * 4) {
        // 32 bits per pixel, 0x00RRGGBB in the server's (here: our) byte order.
        image = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
    }
    std::free(reply);
    return image;
}

xcb_window_t TXSession::createClickRecorder(const QRect& rect)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    // Values follow the order of the mask bits. Override-redirect is 1, so a window manager leaves
    // the window alone, and the event mask asks for button presses.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS};
    // An input-only window takes input but draws nothing, so screen grabs are unchanged. The
    // rectangle must fit X's 16-bit fields.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, window);
    // Flushes so the window exists on the server before the caller clicks.
    xcb_flush(m_connection);
    return window;
}

std::optional<QPoint> TXSession::waitForButtonPress(xcb_window_t window, int timeoutMs)
{
    // Each round drains the whole queue. Events for other windows, including their presses, are
    // freed here and are lost to later calls.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            std::optional<QPoint> at;
            // Masking with 0x7f clears the bit that marks events sent with SendEvent, so synthetic
            // presses count too.
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                if (press->event == window) at = QPoint(press->event_x, press->event_y);
            }
            std::free(event);
            if (at) return at;
        }
        // The deadline is checked only after the queue is drained, so an already queued press is
        // found even with a timeout of 0.
        if (deadline.hasExpired()) return std::nullopt;
        QThread::msleep(10);
    }
}

std::optional<QByteArray> TXSession::runTool(const QString& program, const QStringList& arguments, QString* error,
                                             int timeoutMs) const
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        *error = Missing(program, program == QLatin1String("xdotool") ? QStringLiteral("xdotool") : program);
        return std::nullopt;
    }
    // Channels stay separate: standard output is returned, and standard error appears only in a
    // failure message.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(path, arguments);
    // A failed start and a timeout both end here; the process is killed and given up to 2 s to
    // exit.
    if (!process.waitForStarted(5000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        *error = QStringLiteral("%1 %2 did not finish").arg(program, arguments.join(QLatin1Char(' ')));
        return std::nullopt;
    }
    // A crash or a non-zero exit is a failure even when the tool printed output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

TChildProgram::~TChildProgram()
{
    // There is no process when start was never called.
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel(); // the child ends when its input does
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

bool TChildProgram::start(const QString& scenario, const QProcessEnvironment& environment, QString* error)
{
    // The scenario travels in the environment. The gtest filter makes the rerun executable run
    // only the disabled child test, which reads that variable.
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("GYROLAN_X11_CHILD"), scenario);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=LayeredWindowX11Child.DISABLED_Run")});
    // Returns as soon as the process has started; callers wait for the child's readiness with
    // waitForLine.
    if (!m_process->waitForStarted(5000)) {
        *error = QStringLiteral("the child program did not start: ") + m_process->errorString();
        return false;
    }
    return true;
}

void TChildProgram::readAvailable()
{
    // Complete lines move to m_lines, each with a false m_taken entry at the same index. A
    // trailing piece without a newline stays in m_output: "a\nb" yields line "a" and keeps "b".
    m_output += m_process->readAll();
    qsizetype newline;
    while ((newline = m_output.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_output.left(newline));
        m_taken << false;
        m_output.remove(0, newline + 1);
    }
}

std::optional<QString> TChildProgram::waitForLine(const QString& prefix, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readAvailable();
        // Scans from the oldest line, so the earliest untaken match is returned and marked. The
        // rest is trimmed: prefix "pos:" on "pos: 10 20" gives "10 20".
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (!m_taken[i] && m_lines[i].startsWith(prefix)) {
                m_taken[i] = true;
                return m_lines[i].mid(prefix.size()).trimmed();
            }
        }
        // Lines already read are checked before giving up, so output printed just before the child
        // exits is still found.
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning) return std::nullopt;
        // Waits at least 1 ms and at most 100 ms for more output, then rescans.
        m_process->waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(100, deadline.remainingTime()))));
    }
}

QString TChildProgram::output()
{
    readAvailable();
    // Returns all complete lines plus any unfinished tail.
    return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + QString::fromUtf8(m_output);
}

QStringList TChildProgram::linesStartingWith(const QString& prefix)
{
    readAvailable();
    QStringList found;
    // Taken lines are included, and each is returned whole, prefix and all.
    for (const QString& line : m_lines)
        if (line.startsWith(prefix)) found << line;
    return found;
}

void TChildProgram::send(const QByteArray& command)
{
    // Appends the newline the child reads by, then waits up to 2 s for the bytes to be written.
    m_process->write(command + '\n');
    m_process->waitForBytesWritten(2000);
}
