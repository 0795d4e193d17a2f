#pragma once
// Small pictures, palettes, byte strings and a scratch directory for the file format tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace format_fixtures {

using Bytes = std::vector<std::uint8_t>;

// Builds a file's bytes field by field, 16-bit values low byte first.
class ByteBuilder {
public:
    ByteBuilder& word(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    ByteBuilder& bytes(std::initializer_list<std::uint8_t> b) {
        bytes_.insert(bytes_.end(), b);
        return *this;
    }
    ByteBuilder& bytes(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    ByteBuilder& text(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    ByteBuilder& fill(std::size_t count, std::uint8_t value) {
        bytes_.insert(bytes_.end(), count, value);
        return *this;
    }
    Bytes done() const { return bytes_; }

private:
    Bytes bytes_;
};

inline toolkit::BlockPtr block_of(int width, int height, const Bytes& pixels) {
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    EXPECT_TRUE(b);
    EXPECT_EQ(pixels.size(), b->pixel_count());
    std::copy(pixels.begin(), pixels.end(), b->pixels());
    return b;
}

// A picture with runs, lone pixels and colours at and above C0h in every row.
inline toolkit::BlockPtr patterned_block(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(x < width / 3 ? y : (x * 37 + y * 11) % 256));
    return block_of(width, height, pixels);
}

inline Bytes pixels_of(const toolkit::Block& b) { return {b.pixel_span().begin(), b.pixel_span().end()}; }

// Every component different and within 0..63.
inline toolkit::Palette ramp_palette() {
    toolkit::Palette p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 7 + i / 64) % 64);
    return p;
}

inline Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A directory of its own for one test, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brimlo-formats-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty());
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace format_fixtures
