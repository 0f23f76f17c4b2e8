#pragma once
// A fresh folder under the system's temporary folder, removed with all its
// content when the object goes. Tests write files there and read them back.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zvtest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zv-test-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes `content` to the file `name` inside the folder; its path.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string path = file(name);
        if (FILE* stream = std::fopen(path.c_str(), "wb")) {
            std::fwrite(content.data(), 1, content.size(), stream);
            std::fclose(stream);
        }
        return path;
    }

    // The content of the file `name`, or nothing when it cannot be read.
    std::optional<std::string> read(const std::string& name) const {
        FILE* stream = std::fopen(file(name).c_str(), "rb");
        if (!stream) return std::nullopt;
        std::string content;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, n);
        std::fclose(stream);
        return content;
    }

private:
    std::string m_path;
};

} // namespace zvtest
