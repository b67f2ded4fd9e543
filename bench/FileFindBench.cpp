// The finder over a folder of 100,000 files against a bare readdir loop, a readdir loop that
// matches the names with fnmatch as the wildcard search must, and a readdir loop that also reads
// each entry's status, as the finder's record needs. Heap allocations are counted while the
// entries are walked, after the first Advance. Prints the finder's ratios to the readdir loops
// that find the same names at the end.
#include "filesystem/FileFind.h"
#include "platform/Native.h"
#include "platform/Unix/Owners.h"
#include "tests/support/TempFolder.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> allocations{0};

constexpr int kFileCount = 100000;

// The folder is made once per run and removed at exit.
class Folder {
  public:
    Folder() {
        for (int i = 0; i < kFileCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/f%06d.dat", i);
            const taxlink::posix::UniqueFd fd(
                open((Path() + name).c_str(), O_CREAT | O_WRONLY, 0644));
            if (!fd)
                std::abort();
        }
    }
    const std::string& Path() const { return folder_.Path(); }

  private:
    taxlink::testing::TempFolder folder_;
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

void FinderLoop(benchmark::State& state, const char* last) {
    const std::string pattern = TheFolder().Path() + "/" + last;
    taxlink::IFileFind finder(taxlink::native::FileSystem());
    long entries = 0, allocated = 0;
    for (auto _ : state) {
        if (!finder.StartSearch(pattern.c_str()))
            state.SkipWithError("no search");
        bool more = finder.Advance();
        const long before = allocations.load(std::memory_order_relaxed);
        long n = 1;
        std::size_t bytes = finder.EntryName().Length();
        while (more) {
            more = finder.Advance();
            bytes += finder.EntryName().Length();
            benchmark::DoNotOptimize(finder.HasAttributes(taxlink::kAttributeDirectory));
            ++n;
        }
        allocated += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(bytes);
        entries += n;
    }
    state.counters["entries"] = static_cast<double>(entries) / state.iterations();
    state.counters["time_per_entry"] = benchmark::Counter(
        static_cast<double>(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_entry"] = static_cast<double>(allocated) / entries;
}

void BM_FinderEveryName(benchmark::State& state) {
    FinderLoop(state, "*.*");
}
constexpr char kWildcard[] = "f*.dat";
void BM_FinderWildcard(benchmark::State& state) {
    FinderLoop(state, kWildcard);
}

// The raw loop: every name, each with its status when asked, or only the names the wildcard
// search finds, by fnmatch (every byte is a character in the C locale, and a leading dot is
// matched like any other character, as the finder does).
enum class Raw { Names, WithStatus, Wildcard };

template <Raw kind> void RawLoop(benchmark::State& state) {
    long entries = 0;
    for (auto _ : state) {
        const taxlink::posix::UniqueDir owner(opendir(TheFolder().Path().c_str()));
        DIR* const dir = owner.Get();
        std::size_t bytes = 0;
        while (const dirent* entry = readdir(dir)) {
            if constexpr (kind == Raw::Wildcard) {
                if (fnmatch(kWildcard, entry->d_name, 0) != 0)
                    continue;
            }
            bytes += std::char_traits<char>::length(entry->d_name);
            if constexpr (kind == Raw::WithStatus) {
                struct statx status;
                statx(dirfd(dir), entry->d_name, AT_STATX_SYNC_AS_STAT,
                      STATX_TYPE | STATX_MODE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &status);
                benchmark::DoNotOptimize(status);
            }
            ++entries;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["time_per_entry"] = benchmark::Counter(
        static_cast<double>(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawReaddir(benchmark::State& state) {
    RawLoop<Raw::Names>(state);
}
void BM_RawReaddirWithStatus(benchmark::State& state) {
    RawLoop<Raw::WithStatus>(state);
}
void BM_RawReaddirWildcard(benchmark::State& state) {
    RawLoop<Raw::Wildcard>(state);
}

BENCHMARK(BM_RawReaddir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReaddirWildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReaddirWithStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderEveryName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderWildcard)->Unit(benchmark::kMillisecond);

} // namespace

// Counts every allocation of the process; only the difference across the walk is reported.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    TheFolder(); // made before any timing
    return taxlink::bench::RunWithRatios(
        argc, argv,
        {{"Finder \"*.*\" / readdir", "BM_FinderEveryName", "BM_RawReaddir", 1.2},
         {"Finder wildcard / readdir with fnmatch", "BM_FinderWildcard", "BM_RawReaddirWildcard",
          1.2}});
}
