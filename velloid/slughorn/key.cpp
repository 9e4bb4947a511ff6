// Shape keys: identity, hashing, packing order and the printed form used in error messages.
#include <cstdio>
#include <functional>

#include "slughorn.h"

namespace slughorn {

// The kind goes into the hash so that Key(5) and a text that happens to hash like 5 stay apart.
Key::Key(uint32_t n) : kind(Number), number(n), hash(std::hash<uint32_t>{}(n) << 1) {}

Key::Key(std::string t) : kind(Text), text(std::move(t)), hash(std::hash<std::string>{}(text) << 1 | 1) {}

bool Key::operator<(const Key& o) const {
    if (kind != o.kind) return kind < o.kind;
    if (kind == Number) return number < o.number;
    return text < o.text;
}

std::string Key::str() const {
    if (kind == Number) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Key(0x%x)", static_cast<unsigned>(number));
        return buf;
    }
    return "Key(\"" + text + "\")";
}

}  // namespace slughorn
