// The sprite file reader on any bytes: a bank it delivers holds only sprites a Surface can
// hold and a palette of 0..63, and saves and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "formats/sprite_file.h"

namespace {

bool same_sprites(const formats::SpriteTable& a, const formats::SpriteTable& b) {
    for (std::size_t slot = 0; slot < a.size(); ++slot) {
        if ((a[slot] == nullptr) != (b[slot] == nullptr)) return false;
        if (a[slot] && !std::ranges::equal(a[slot]->bytes(), b[slot]->bytes())) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto bank = std::make_unique<formats::SpriteBank>();
    static const auto again = std::make_unique<formats::SpriteBank>();
    const formats::ReadStatus status = formats::decode_sprite_file(std::span(data, size), *bank);
    if (!formats::delivered(status)) return 0;

    if (bank->sprites[0]) std::abort();
    for (const auto& sprite : bank->sprites)
        if (sprite && (sprite->width() < 1 || sprite->width() > 320 || sprite->height() < 1 || sprite->height() > 200))
            std::abort();
    for (const std::uint8_t component : bank->palette)
        if (component > 63) std::abort();

    const auto bytes = formats::encode_sprite_file(bank->palette, bank->sprites);
    if (formats::decode_sprite_file(bytes, *again) != formats::ReadStatus::ok) std::abort();
    if (again->palette != bank->palette || !same_sprites(again->sprites, bank->sprites)) std::abort();
    return 0;
}
