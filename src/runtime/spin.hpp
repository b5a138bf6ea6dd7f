#pragma once

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quillmere {

/// One turn of a short busy wait: a processor pause, and every 64th turn the core goes to whoever else
/// wants it. The frequent yield matters beyond politeness: on a virtual machine a thread that spins
/// for long stretches without one is seen later by its peer (measured with the bridge's round trip).
inline void spin_relax(unsigned turn) noexcept {
    if (turn % 64 == 63) return std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace quillmere
