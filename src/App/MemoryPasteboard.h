#pragma once

#include "App/Pasteboard.h"

#include <optional>

// A clipboard held in memory, for tests and for running without a display.
class MemoryPasteboard : public Pasteboard {
public:
    void writeFiles(const QStringList& paths, bool cut) override;
    QStringList readFiles() const override;
    bool writePicture(const Picture& picture) override;
    void clear() override;
    qint64 changeCount() const override { return m_changeCount; }

    // What another application does: replaces the contents (files, or none
    // for anything else) and bumps the count.
    void changeFromOutside(const QStringList& paths = {});

    bool isCut() const { return m_cut; }
    const QStringList& files() const { return m_files; }
    const std::optional<Picture>& picture() const { return m_picture; }
    // False makes every picture write fail.
    bool acceptsPictures = true;

private:
    QStringList m_files;
    bool m_cut = false;
    std::optional<Picture> m_picture;
    qint64 m_changeCount = 0;
};
