/*
 * Maps a whole open file and unmaps it on destruction.
 */
#include "Platform/MappedFile.h"

#include "Platform/ReadOnlyFile.h"

#include <sys/mman.h>

MappedFile::MappedFile(const ReadOnlyFile& file)
{
    if (!file.isOpen() || file.size() <= 0)
        return;
    void* p = mmap(nullptr, std::size_t(file.size()), PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    // MAP_FAILED is not null; m_data stays null so the destructor skips munmap.
    if (p != MAP_FAILED) {
        m_data = p;
        m_size = std::size_t(file.size());
    }
}

MappedFile::~MappedFile()
{
    if (m_data)
        munmap(m_data, m_size);
}
