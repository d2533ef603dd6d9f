#pragma once

#include "Models/ImageRecord.h"

#include <QList>

#include <compare>
#include <iterator>
#include <utility>

// A read-only list of records picked by row from a shared list of records:
// a search or a sort makes a list of rows, never copies of the records, so
// narrowing 100,000 files costs their row numbers and not their fields.
// Copies share both lists. Without rows it is the records themselves.
// Records added later (a renamed or newly saved file) go to a short list of
// their own after the shared ones, so one changed file never copies the rest.
class ImageRows {
public:
    ImageRows() = default;
    // Every record, in its order (shared, not copied).
    ImageRows(QList<ImageRecord> records) : m_records(std::move(records)) {}
    // The records at `rows`, in that order; every row lies in `records`.
    ImageRows(QList<ImageRecord> records, QList<qsizetype> rows)
        : m_records(std::move(records)), m_rows(std::move(rows)), m_picked(true)
    {
    }

    qsizetype size() const { return m_picked ? m_rows.size() : m_records.size(); }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    const ImageRecord& at(qsizetype i) const
    {
        return m_picked ? stored(m_rows.at(i)) : m_records.at(i);
    }
    const ImageRecord& operator[](qsizetype i) const { return at(i); }
    ImageRecord value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : ImageRecord(); }
    const ImageRecord& constFirst() const { return at(0); }
    const ImageRecord& first() const { return at(0); }
    const ImageRecord& front() const { return at(0); }
    const ImageRecord& constLast() const { return at(size() - 1); }
    const ImageRecord& last() const { return at(size() - 1); }
    const ImageRecord& back() const { return at(size() - 1); }

    // The records the rows point into, and the rows (empty when every record
    // is shown in its own order).
    const QList<ImageRecord>& records() const { return m_records; }
    // Records added after records(): row records().size() + i is added()[i].
    const QList<ImageRecord>& added() const { return m_added; }
    // Every record a row may point at, listed or not.
    qsizetype storedCount() const { return m_records.size() + m_added.size(); }
    const ImageRecord& stored(qsizetype row) const
    {
        const qsizetype shared = m_records.size();
        return row < shared ? m_records.constData()[row] : m_added.constData()[row - shared];
    }
    bool isPicked() const { return m_picked; }
    const QList<qsizetype>& rows() const { return m_rows; }
    // The row in records() of entry `i`.
    qsizetype rowAt(qsizetype i) const { return m_picked ? m_rows.at(i) : i; }
    // The same rows of other records (the same files read again with their
    // pixel sizes, say).
    ImageRows withRecords(QList<ImageRecord> records) const
    {
        ImageRows out = *this;
        out.m_records = std::move(records);
        return out;
    }
    ImageRows withRecords(QList<ImageRecord> records, QList<ImageRecord> added) const
    {
        ImageRows out = withRecords(std::move(records));
        out.m_added = std::move(added);
        return out;
    }
    // Other rows of the same records.
    ImageRows withRows(QList<qsizetype> rows) const
    {
        ImageRows out = *this;
        out.m_rows = std::move(rows);
        out.m_picked = true;
        return out;
    }
    // The same records and one more, stored after them and not yet in any
    // row: its row is the returned list's storedCount() - 1.
    ImageRows withAdded(const ImageRecord& record) const;

    // Its records, leaving it empty: to free them elsewhere.
    QList<ImageRecord> takeRecords() &&
    {
        m_rows.clear();
        m_added.clear();
        m_picked = false;
        return std::exchange(m_records, {});
    }

    // Made from the same lists: the same entries without comparing them.
    bool isSharedWith(const ImageRows& other) const
    {
        return m_records.isSharedWith(other.m_records) && m_picked == other.m_picked
               && (!m_picked || m_rows.isSharedWith(other.m_rows)) && size() == other.size()
               && (m_added.isEmpty() ? other.m_added.isEmpty() : m_added.isSharedWith(other.m_added));
    }

    // A list of its own: copies every record.
    QList<ImageRecord> toList() const;

    // Entries read through the lists' arrays, fetched once: for passes over
    // every entry, where at() would read the lists again for each one.
    // Valid while the list it reads is unchanged.
    class Reader {
    public:
        explicit Reader(const ImageRows& list)
            : m_records(list.m_records.constData()), m_added(list.m_added.constData()),
              m_rows(list.m_picked ? list.m_rows.constData() : nullptr), m_shared(list.m_records.size())
        {
        }
        const ImageRecord& operator[](qsizetype i) const
        {
            const qsizetype row = m_rows ? m_rows[i] : i;
            return row < m_shared ? m_records[row] : m_added[row - m_shared];
        }

    private:
        const ImageRecord* m_records;
        const ImageRecord* m_added;
        const qsizetype* m_rows;
        qsizetype m_shared;
    };
    Reader reader() const { return Reader(*this); }

    // The first entry from `from` on whose path is `path`, else -1. One pass
    // over the lists' own arrays: a view looking up a row by name walks
    // 100,000 entries, and at() would read the lists again for each.
    qsizetype indexOfPath(const QString& path, qsizetype from = 0) const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ImageRecord;
        using difference_type = qsizetype;
        using pointer = const ImageRecord*;
        using reference = const ImageRecord&;

        const_iterator() = default;
        const_iterator(const ImageRows* list, qsizetype i) : m_list(list), m_i(i) {}
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
        reference operator[](difference_type n) const { return m_list->at(m_i + n); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_i; return old; }
        const_iterator& operator--() { --m_i; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_i; return old; }
        const_iterator& operator+=(difference_type n) { m_i += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_i -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_i - b.m_i; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_i <=> b.m_i; }

    private:
        const ImageRows* m_list = nullptr;
        qsizetype m_i = 0;
    };
    using iterator = const_iterator;
    using value_type = ImageRecord;
    using size_type = qsizetype;
    using const_reference = const ImageRecord&;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The same records in the same order, however they are held.
    friend bool operator==(const ImageRows& a, const ImageRows& b);

private:
    QList<ImageRecord> m_records;
    QList<ImageRecord> m_added;
    QList<qsizetype> m_rows;
    bool m_picked = false;
};
