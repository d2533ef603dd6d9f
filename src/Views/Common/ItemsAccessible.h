#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A view whose rows a screen reader reads as items. The view's hooks find
// its interface without making one; each row's item is made when asked for
// and kept by the row's key, so it keeps its identity when the rows change
// around it, until the view forgets it.
class ItemsAccessible : public QAccessibleWidget {
public:
    // One row of the view, found again by its key whenever asked.
    class KeyedItem : public QAccessibleInterface, public QAccessibleActionInterface {
    public:
        KeyedItem(QWidget* view, QString key);

        const QString& key() const { return m_key; }
        QWidget* view() const { return m_view.data(); }

        QObject* object() const override { return nullptr; }
        QWindow* window() const override;
        void setText(QAccessible::Text, const QString&) override {}
        QStringList keyBindingsForAction(const QString&) const override { return {}; }

    protected:
        // A row that is gone.
        static QAccessible::State invalidState();
        // A row's states: selectable and focusable, and invisible or
        // offscreen as the view and the row are.
        QAccessible::State rowState(bool selected, bool focused, bool onScreen) const;

    private:
        QPointer<QWidget> m_view;
        QString m_key;
    };

    ItemsAccessible(QWidget* view, QAccessible::Role role);
    ~ItemsAccessible() override;

    // Unnamed by the window, the view takes defaultName().
    QString text(QAccessible::Text type) const override;

    // The key of `child` when it is one of this view's items.
    std::optional<QString> keyOf(const QAccessibleInterface* child) const;

protected:
    // The interface of `view`, if a reader or a test made one.
    static ItemsAccessible* existing(const QWidget* view);

    // The item of `key`, made by makeItem() the first time.
    QAccessibleInterface* itemOf(const QString& key) const;
    virtual KeyedItem* makeItem(const QString& key) const = 0;
    // Forgets the items of the rows `isShown` says are gone.
    void forgetItemsUnless(const std::function<bool(const QString& key)>& isShown) const;

    // The name when the window gave none; none: Qt's own.
    virtual std::optional<QString> defaultName() const = 0;

    // Records the row whose focus a reader was told of; true when it is
    // another one than before and not none, so the reader is to be told.
    bool reportFocus(const std::optional<QString>& key);
    const std::optional<QString>& reportedFocus() const { return m_reportedFocus; }
    void forgetReportedFocus() { m_reportedFocus.reset(); }

private:
    mutable QHash<QString, QAccessible::Id> m_items;
    std::optional<QString> m_reportedFocus;
};
