/*
 * Writes lines to a file opened once and closed by the destructor; until Open succeeds, Line drops
 * its text without error.
 */
#include "tools/devsim/Trace.h"

namespace devsim {

Trace::~Trace() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool Trace::Open(const std::string& path) {
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void Trace::Line(const std::string& text) {
    if (m_file == nullptr) {
        return;
    }
    std::fputs(text.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

}  // namespace devsim
