// Glide imports: every decorated name without a service of its own binds to a generic stub that answers 0 and
// removes the argument bytes its name gives.
#include "host/glide/glide_import.h"

#include <array>
#include <utility>

#include "cpu/kit.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

template <unsigned Bytes>
void glide_stub(CpuContext& ctx) {
    ctx.eax = 0;
    ctx.esp += 4 + Bytes;
}

template <size_t... I>
constexpr std::array<GuestFn, sizeof...(I)> make_stubs(std::index_sequence<I...>) {
    return {&glide_stub<unsigned(I * 4)>...};
}

constexpr std::array<GuestFn, 17> kStubs = make_stubs(std::make_index_sequence<17>{});

}  // namespace

GuestFn glide_stub_for(uint32_t bytes) {
    if (bytes % 4 != 0 || bytes > 64) return nullptr;
    return kStubs[bytes / 4];
}

std::optional<uint32_t> glide_argument_bytes(std::string_view name) {
    size_t at = name.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view digits = name.substr(at + 1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return uint32_t(v);
}

GuestFn glide_import_handler(std::string_view name) {
    std::optional<uint32_t> bytes = glide_argument_bytes(name);
    if (!bytes) return nullptr;
    return glide_stub_for(*bytes);
}

// The registry answers names with a service of their own from its table before it asks this fallback.
HOST_SERVICE_FALLBACK("glide2x.dll", glide_import_handler);

}  // namespace recomp
