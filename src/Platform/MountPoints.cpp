/*
 * Reads the kernel's mount tables as text to tell which mount point holds a path and which file
 * system type a device has. The parsing takes the text as an argument, and thin wrappers feed it
 * the live tables under /proc/self. Both routes undo the kernel's escapes through one decoder.
 */
#include "Platform/MountPoints.h"

#include <QFile>

#include <sys/sysmacros.h>

namespace MountPoints {

namespace {

// The kernel writes space, tab, newline and backslash as \040, \011, \012, \134.
QString decodeField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash: "a\040b" gives octal 40, which is 32, so "a
        // b". A backslash without three octal digits is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

} // namespace

QStringList parse(const QByteArray& table)
{
    QStringList points;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && !fields[1].isEmpty())
            points << decodeField(fields[1]);
    }
    return points;
}

QString holding(const QStringList& points, const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    QString best;
    for (const QString& point : points) {
        // Only a strictly longer point can replace the best, so of equal ones the first stays.
        if (point.size() <= best.size() || !path.startsWith(point))
            continue;
        // "/mnt/a" holds "/mnt/a" and "/mnt/a/b", not "/mnt/ab".
        if (path.size() == point.size() || point.endsWith(QLatin1Char('/')) || path.at(point.size()) == QLatin1Char('/'))
            best = point;
    }
    return best.isEmpty() ? QStringLiteral("/") : best;
}

QStringList current()
{
    QFile file(QStringLiteral("/proc/self/mounts"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("/")};
    // /proc files report no size; readAll reads until the end.
    return parse(file.readAll());
}

std::optional<QString> typeIn(const QByteArray& mountinfo, dev_t device)
{
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
    // third field is the device, the type follows the " - " separator.
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != wanted)
            continue;
        // Optional fields such as "master:1" vary in number, so the separator is searched for from
        // index 6, after the six fixed fields. In the example it is at 7 and the type at 8.
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (dash > 0 && dash + 1 < fields.size())
            return decodeField(fields[dash + 1]);
    }
    return std::nullopt;
}

std::optional<QString> typeOf(dev_t device)
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return typeIn(file.readAll(), device);
}

} // namespace MountPoints
