/*
 * Answers MIME default queries and changes from an in-memory table, which the test keeps a shared
 * pointer to so it can set up answers and read back changes.
 */
#pragma once

#include "Platform/MimeDefaults.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

// The desktop's defaults as a table the test edits while the section's
// worker reads it; failures by type.
struct MimeTable {
    // Held by each override for its whole call; a test editing the table while a worker runs must
    // hold it too.
    QMutex mutex;
    bool installed = true;
    QHash<QString, QString> defaults;           // type → desktop id
    QHash<QString, QString> names;              // desktop id → launcher name
    QHash<QString, QString> failures;           // type → reason a change fails
    // Only reported by refusalToChange; makeDefault does not consult it.
    std::optional<QString> refusal;
    QStringList changed;                        // types changed, in order
};

class FakeMimeDefaults final : public MimeDefaults {
public:
    explicit FakeMimeDefaults(std::shared_ptr<MimeTable> table) : m_table(std::move(table)) {}
    bool isInstalled() override
    {
        QMutexLocker lock(&m_table->mutex);
        return m_table->installed;
    }
    std::optional<QString> defaultFor(const QString& type) override
    {
        QMutexLocker lock(&m_table->mutex);
        // value() alone would turn a missing type into a null string instead of nullopt.
        if (!m_table->defaults.contains(type))
            return std::nullopt;
        return m_table->defaults.value(type);
    }
    std::optional<QString> displayName(const QString& id) override
    {
        QMutexLocker lock(&m_table->mutex);
        if (!m_table->names.contains(id))
            return std::nullopt;
        return m_table->names.value(id);
    }
    std::optional<QString> refusalToChange() override
    {
        QMutexLocker lock(&m_table->mutex);
        return m_table->refusal;
    }
    std::optional<QString> makeDefault(const QString& type) override
    {
        QMutexLocker lock(&m_table->mutex);
        // Recorded before the failure check, so failed and repeated attempts are listed too.
        m_table->changed << type;
        if (m_table->failures.contains(type))
            return m_table->failures.value(type);
        // A type held by eog.desktop now reads lumvex.desktop; nullopt means success.
        m_table->defaults.insert(type, QStringLiteral("lumvex.desktop"));
        return std::nullopt;
    }

private:
    std::shared_ptr<MimeTable> m_table;
};
