#pragma once

#include <QString>

// Holds a file for one in-place save from its decode to its rename, so two
// saves of the same file (the viewer and a watermark editor, say) run one
// after the other and the later one starts from the earlier one's result.
class EditPathLock {
public:
    explicit EditPathLock(const QString& path); // waits while another save holds it
    ~EditPathLock();
    EditPathLock(const EditPathLock&) = delete;
    EditPathLock& operator=(const EditPathLock&) = delete;

private:
    QString m_path;
};
