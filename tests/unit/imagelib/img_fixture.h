// Test fixtures for the image readers: a byte writer for building files by
// hand and a temporary folder that removes itself.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

struct img_bytes {
    std::vector<uint8_t> data;

    img_bytes &u8(int v)
    {
        data.push_back(uint8_t(v));
        return *this;
    }
    img_bytes &le16(uint32_t v) { return u8(v & 0xff).u8((v >> 8) & 0xff); }
    img_bytes &le32(uint32_t v) { return le16(v & 0xffff).le16(v >> 16); }
    img_bytes &be16(uint32_t v) { return u8((v >> 8) & 0xff).u8(v & 0xff); }
    img_bytes &be32(uint32_t v) { return be16(v >> 16).be16(v & 0xffff); }
    img_bytes &fill(size_t n, int v)
    {
        data.insert(data.end(), n, uint8_t(v));
        return *this;
    }
    img_bytes &bytes(const std::vector<uint8_t> &v)
    {
        data.insert(data.end(), v.begin(), v.end());
        return *this;
    }
    img_bytes &text(const char *s)
    {
        while (*s)
            u8(*s++);
        return *this;
    }
    // Pads with zeros (or cuts) to exactly n bytes.
    img_bytes &size_to(size_t n)
    {
        data.resize(n, 0);
        return *this;
    }
    size_t size() const { return data.size(); }
};

// A fresh folder under the system's temporary folder, removed with its files
// when the fixture goes out of scope.
class img_temp_dir {
public:
    img_temp_dir()
    {
        char name[] = "/tmp/imgtest.XXXXXX";
        const char *made = mkdtemp(name);
        dir_ = made ? made : "";
    }
    ~img_temp_dir()
    {
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    img_temp_dir(const img_temp_dir &) = delete;
    img_temp_dir &operator=(const img_temp_dir &) = delete;

    const std::string &dir() const { return dir_; }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    std::string write(const std::string &name, const std::vector<uint8_t> &data) const
    {
        std::string p = path(name);
        FILE *f = std::fopen(p.c_str(), "wb");
        if (f) {
            if (!data.empty())
                std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
        return p;
    }
    std::string write(const std::string &name, const img_bytes &b) const { return write(name, b.data); }

private:
    std::string dir_;
};
