// Every block this process gives back through operator delete is wiped first. The runner's input
// lines carry passwords, and the JSON parser keeps scratch copies of the texts it reads (the
// decoded token and its raw characters) in buffers of its own that it frees without wiping them;
// growing strings and vectors leave their old storage behind the same way. Wiping at the heap's
// door leaves no such copy in freed memory, whoever made it.
//
// operator new is not replaced: it takes its blocks from malloc, so free() gives them back.

#include <malloc.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <new>

void operator delete(void* block) noexcept {
    if (!block) return;
    OPENSSL_cleanse(block, malloc_usable_size(block));
    std::free(block);
}
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }
// Over-aligned blocks come from aligned_alloc, which free() takes back as well.
void operator delete(void* block, std::align_val_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { ::operator delete(block); }
