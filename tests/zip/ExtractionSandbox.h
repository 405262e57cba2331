/*
 * Gives a test a new, empty folder under the system temporary folder and removes it with all its
 * contents when the object is destroyed. It also writes and reads files as raw bytes; a write
 * first creates any missing parent folders.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ExtractionSandbox
{
public:
    ExtractionSandbox()
    {
        // mkdtemp fills in the six X characters in place, so the pattern must be a writable
        // buffer; m_root takes the name it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-zip-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
    }
    ~ExtractionSandbox()
    {
        std::error_code ec;
        // The owner gets every permission on the root first, so a test that made the root
        // read-only does not block the removal; errors go to ec, so the destructor never throws.
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_root, ec);
    }
    ExtractionSandbox(const ExtractionSandbox&) = delete;
    ExtractionSandbox& operator=(const ExtractionSandbox&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path operator/(const std::string& name) const { return m_root / name; }

    static void writeFile(const std::filesystem::path& p, const std::string& bytes)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_root;
};
