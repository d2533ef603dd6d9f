#pragma once

#include <cstddef>

class ReadOnlyFile;

// A read-only, private memory mapping of a whole opened file, for libraries
// that read from memory instead of a name. Empty when the file is empty or
// cannot be mapped. The file may be closed while the mapping lives.
class MappedFile {
public:
    explicit MappedFile(const ReadOnlyFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return static_cast<const unsigned char*>(m_data); }
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};
