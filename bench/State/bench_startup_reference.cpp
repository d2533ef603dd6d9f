// The reference for bench_startup: the smallest Qt Widgets window (a label
// in a main window, Qt's own libraries and nothing else), reporting its
// first paint the way Lumvex does and quitting at once. What Lumvex takes
// beyond it is Lumvex's own start-up.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_painted = true;
            // After the whole window has painted, as Lumvex reports it.
            QTimer::singleShot(0, qApp, [] {
                timespec ts {};
                clock_gettime(CLOCK_MONOTONIC, &ts);
                std::printf("first-paint %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Lumvex"), &window));
    window.resize(1040, 640);
    FirstPaint watcher(&window);
    app.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
