#include "App/WindowRegistry.h"

WindowRegistry::~WindowRegistry()
{
    closeAll();
}

QWidget* WindowRegistry::open(const QString& key, const std::function<QWidget*()>& factory)
{
    if (QWidget* open = window(key)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    QWidget* made = factory ? factory() : nullptr;
    if (!made)
        return nullptr;
    m_windows.insert(key, made);
    made->show();
    return made;
}

QWidget* WindowRegistry::window(const QString& key) const
{
    return m_windows.value(key).data();
}

QStringList WindowRegistry::keys() const
{
    QStringList out;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.value())
            out << it.key();
    }
    out.sort();
    return out;
}

void WindowRegistry::closeAll()
{
    const QString mainKey = QStringLiteral("main");
    QList<QPointer<QWidget>> order;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.key() != mainKey)
            order << it.value();
    }
    order << m_windows.value(mainKey);
    m_windows.clear();
    for (const QPointer<QWidget>& w : order) {
        if (w) {
            w->hide();
            delete w.data();
        }
    }
}
