// Loaded into the build's own tools (compiler, assembler, linker, moc) by cmake/TavaroToolMemory.cmake:
// their large memory in transparent huge pages, where the kernel gives them on request.
//
// A compiler unit touches half a gigabyte: the precompiled header image it loads and the heap it grows.
// In 4 kB pages that is a hundred thousand page faults a unit, each of them a trip to the hypervisor on
// the virtual machines the project is built on (a third of a cold build's CPU time went to them). In
// 2 MB pages it is a few hundred. The kernel gives huge pages to a mapping the program asks for them
// (madvise), which the tools don't do, so this layer asks for them:
//   - every anonymous mapping of 1 MB or more (the compiler's garbage-collected heap, the linker's
//     arenas) is advised as huge-page memory;
//   - the compiler (cc1plus only) maps its precompiled header image privately and writable, then writes
//     to it here and there, each write copying a page; such a mapping of 16 MB or more is made anonymous,
//     advised, and filled from the file, which is what a private mapping holds.
// glibc's malloc does the same for itself when the tunable glibc.malloc.hugetlb=1 is set (the same
// module sets it). Where the kernel gives no huge pages on request (transparent_hugepage "never") the
// layer changes nothing. It calls no allocator and keeps no state beyond one flag.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" char* program_invocation_short_name; // glibc

namespace {

constexpr std::size_t kAdviseFrom = std::size_t(1) << 20;   // anonymous mappings from 1 MB
constexpr std::size_t kCopyFileFrom = std::size_t(16) << 20; // the compiler's header image from 16 MB

void* systemMmap(void* addr, std::size_t len, int prot, int flags, int fd, off_t off)
{
    return reinterpret_cast<void*>(::syscall(SYS_mmap, addr, len, prot, flags, fd, off));
}

// 1 when the kernel gives huge pages on request ("always" or "madvise"), 0 when not; read once.
bool hugePagesOnRequest()
{
    static std::atomic<int> known{-1};
    int v = known.load(std::memory_order_relaxed);
    if (v >= 0)
        return v == 1;
    v = 0;
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[128] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n > 0 && (std::strstr(text, "[always]") || std::strstr(text, "[madvise]")))
            v = 1;
    }
    known.store(v, std::memory_order_relaxed);
    return v == 1;
}

bool isCompiler()
{
    return program_invocation_short_name && std::strcmp(program_invocation_short_name, "cc1plus") == 0;
}

// A private writable mapping of a file, as anonymous huge-page memory holding the file's bytes. Null when
// the file cannot be read: the caller then maps the file as asked.
void* privateCopyOfFile(void* addr, std::size_t len, int prot, int flags, int fd, off_t off)
{
    void* p = systemMmap(addr, len, prot, flags | MAP_ANONYMOUS, -1, 0); // private already
    if (p == MAP_FAILED)
        return nullptr;
    ::madvise(p, len, MADV_HUGEPAGE);
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd, static_cast<char*>(p) + done, len - done, off + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::munmap(p, len);
            return nullptr;
        }
        if (n == 0)
            break; // past the end of the file: zeros, as a mapping reads them
        done += std::size_t(n);
    }
    return p;
}

} // namespace

extern "C" void* mmap(void* addr, std::size_t len, int prot, int flags, int fd, off_t off)
{
    if (len >= kCopyFileFrom && fd >= 0 && (flags & MAP_PRIVATE) && (prot & PROT_WRITE) && !(flags & MAP_FIXED)
        && hugePagesOnRequest() && isCompiler()) {
        const int saved = errno;
        if (void* p = privateCopyOfFile(addr, len, prot, flags, fd, off)) {
            errno = saved;
            return p;
        }
        errno = saved;
    }
    void* p = systemMmap(addr, len, prot, flags, fd, off);
    if (p != MAP_FAILED && len >= kAdviseFrom && (flags & MAP_ANONYMOUS) && (flags & MAP_PRIVATE)
        && hugePagesOnRequest()) {
        const int saved = errno;
        ::madvise(p, len, MADV_HUGEPAGE);
        errno = saved;
    }
    return p;
}

extern "C" void* mmap64(void* addr, std::size_t len, int prot, int flags, int fd, off_t off)
{
    return mmap(addr, len, prot, flags, fd, off);
}
